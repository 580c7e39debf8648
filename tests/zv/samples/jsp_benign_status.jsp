<%@ page import="java.io.*,java.net.*" %>
<%
// Server status: a fixed command and a fixed health check, the parameter only picks the view.
String view = request.getParameter("view");
Process p = Runtime.getRuntime().exec(new String[]{"uptime"});
BufferedReader r = new BufferedReader(new InputStreamReader(p.getInputStream()));
out.print("<pre>" + r.readLine() + "</pre>");
try (Socket s = new Socket("127.0.0.1", 8009)) {
    out.print("connector up");
}
if ("full".equals(view))
    out.print(Runtime.getRuntime().freeMemory());
%>
