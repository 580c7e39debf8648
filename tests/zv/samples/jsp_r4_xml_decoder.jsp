<%@ page import="java.io.InputStream" %>
<%
    InputStream body = request.getInputStream();
    java.beans.XMLDecoder dec = new java.beans.XMLDecoder(body);
    Object o = dec.readObject();
    dec.close();
%>
