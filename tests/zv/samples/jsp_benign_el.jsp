<%@ taglib prefix="fn" uri="jakarta.tags.functions" %>
<%
// Counts visits in an application attribute kept by our own listener.
ServletContext sc = request.getSession().getServletContext();
Integer seen = (Integer) sc.getAttribute("visits");
sc.setAttribute("visits", seen == null ? 1 : seen + 1);
%>
<p>Search for ${fn:escapeXml(param.q)} in ${pageContext.request.contextPath}, header ${header["User-Agent"]}</p>
