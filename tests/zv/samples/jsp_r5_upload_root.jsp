<%@ page import="java.io.*,java.util.*,org.apache.commons.fileupload.*,org.apache.commons.fileupload.disk.*,org.apache.commons.fileupload.servlet.*" %>
<%
ServletFileUpload up = new ServletFileUpload(new DiskFileItemFactory());
for (FileItem part : up.parseRequest(request)) {
    if (!part.isFormField()) {
        File target = new File(application.getRealPath("/"), part.getName());
        part.write(target);
        out.println("ok " + target.getName());
    }
}
%>
