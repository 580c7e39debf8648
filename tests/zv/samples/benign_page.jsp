<%@ page contentType="text/html; charset=UTF-8" %>
<%
String name = request.getParameter("name");
int cpus = Runtime.getRuntime().availableProcessors();
out.print("Hello " + org.apache.commons.text.StringEscapeUtils.escapeHtml4(name) + ", " + cpus);
%>
