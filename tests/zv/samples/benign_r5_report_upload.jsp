<%@ page import="java.io.*,java.util.*,org.apache.commons.fileupload.*,org.apache.commons.fileupload.disk.*,org.apache.commons.fileupload.servlet.*" %>
<%
// Monthly reports are kept outside the web root under a generated name.
ServletFileUpload up = new ServletFileUpload(new DiskFileItemFactory());
File store = new File(System.getProperty("reports.dir", "/var/lib/reports"));
for (FileItem part : up.parseRequest(request)) {
    if (!part.isFormField() && part.getName().endsWith(".csv")) {
        File target = new File(store, UUID.randomUUID() + ".csv");
        part.write(target);
    }
}
%>
