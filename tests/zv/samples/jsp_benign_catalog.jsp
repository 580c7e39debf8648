<%@ page import="java.sql.*,javax.naming.*,javax.sql.DataSource,java.io.File" %>
<%
// Product search: pooled connection, bound parameter, fixed picture folder.
DataSource ds = (DataSource) new InitialContext().lookup("java:comp/env/jdbc/shop");
try (Connection cn = ds.getConnection();
     PreparedStatement ps = cn.prepareStatement("select name from product where name like ?")) {
    ps.setString(1, "%" + request.getParameter("q") + "%");
    ResultSet rs = ps.executeQuery();
    while (rs.next())
        out.println(rs.getString(1) + "<br>");
}
File pictures = new File(application.getRealPath("/pictures"));
String sort = request.getParameter("sort");
for (File f : pictures.listFiles())
    out.println(f.getName());
%>
