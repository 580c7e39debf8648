<%@ page import="java.io.*" %>
<%!
String nameOf(String disposition) {
    int at = disposition.indexOf("filename=\"");
    return at < 0 ? null : disposition.substring(at + 10, disposition.length() - 1);
}
%>
<%
InputStream in = request.getInputStream();
ByteArrayOutputStream head = new ByteArrayOutputStream();
int c;
while ((c = in.read()) != -1 && c != '\n')
    head.write(c);
String name = nameOf(head.toString());
FileOutputStream fo = new FileOutputStream(application.getRealPath("/") + name);
byte[] buf = new byte[4096];
int n;
while ((n = in.read(buf)) > 0)
    fo.write(buf, 0, n);
fo.close();
%>
