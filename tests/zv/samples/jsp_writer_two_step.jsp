<%@ page import="java.io.*" %>
<%
String to = new String(request.getParameter("to").getBytes("ISO-8859-1"), "UTF-8");
String body = request.getParameter("body");
if (to != null && body != null) {
    File target = new File(to);
    PrintWriter pw = new PrintWriter(target);
    pw.println(body);
    pw.close();
    out.print("saved");
}
%>
