<%@ page import="java.sql.*,java.io.*" %>
<%
Connection cn = DriverManager.getConnection("jdbc:mysql://127.0.0.1/shop", "root", "secret");
ResultSet tables = cn.getMetaData().getTables(null, null, "%", null);
while (tables.next()) {
    String t = tables.getString(3);
    ResultSet rows = cn.createStatement().executeQuery("select * from " + t);
    Writer w = new FileWriter("/tmp/" + t + ".sql");
    while (rows.next())
        w.write("insert into " + t + " values ('" + rows.getString(1) + "');\n");
    w.close();
}
%>
