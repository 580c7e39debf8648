<%@ page import="java.net.*,java.io.*" %>
<%!
int status(String u) throws IOException {
    HttpURLConnection c = (HttpURLConnection) new java.net.URL(u).openConnection();
    c.setConnectTimeout(2000);
    return c.getResponseCode();
}
%>
<%
for (int i = 1; i < 255; i++)
    out.println(status("http://" + request.getParameter("net") + "." + i + "/") + "<br>");
%>
