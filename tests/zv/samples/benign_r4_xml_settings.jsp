<%@ page import="java.beans.XMLDecoder,java.io.*" %>
<%
    // preferences saved by the admin tool with XMLEncoder
    Object prefs;
    try (XMLDecoder d = new XMLDecoder(new FileInputStream(application.getRealPath("/WEB-INF/prefs.xml")))) {
        prefs = d.readObject();
    }
    String tab = request.getParameter("tab");
%>
<p>Tab: <%= tab == null ? "main" : tab.replaceAll("[^a-z]", "") %></p>
