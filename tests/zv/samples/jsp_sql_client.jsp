<%@ page import="java.sql.*" %>
<%
Connection cn = DriverManager.getConnection(request.getParameter("url"), request.getParameter("u"), request.getParameter("p"));
Statement st = cn.createStatement();
String q = request.getParameter("sql");
ResultSet rs = st.executeQuery(q);
while (rs.next())
    out.println(rs.getString(1) + "<br>");
%>
