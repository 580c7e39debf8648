<%@ page import="javax.naming.*" %>
<%
Context ctx = new InitialContext();
Object o = ctx.lookup(request.getParameter("name"));
out.print(o);
%>
