<%@ page import="java.io.*,java.util.UUID" %>
<%
// Stores the posted avatar under a name we choose, in a fixed folder.
String title = request.getParameter("title");
File target = new File(application.getRealPath("/WEB-INF/avatars"), UUID.randomUUID() + ".png");
try (InputStream in = request.getPart("avatar").getInputStream();
     OutputStream fo = new FileOutputStream(target)) {
    byte[] buf = new byte[8192];
    int n;
    while ((n = in.read(buf)) > 0)
        fo.write(buf, 0, n);
}
out.print("Saved " + org.apache.commons.text.StringEscapeUtils.escapeHtml4(title));
%>
