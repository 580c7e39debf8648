<%
' An ordinary back office page: a picture gallery, a visit log, a product
' query, a registry read and a constant handed to Execute.
Set fs = Server.CreateObject("Scripting.FileSystemObject")
album = Request("album")
For Each f In fs.GetFolder(Server.MapPath("/images/" & album)).Files
    Response.Write "<img src='/images/" & Server.HTMLEncode(album) & "/" & f.Name & "'>"
Next
Set logFile = fs.OpenTextFile(Server.MapPath("/logs/visits.txt"), 8, True)
logFile.WriteLine Now() & " " & Request.ServerVariables("REMOTE_ADDR") & " " & Request("album")
logFile.Close
Set cn = Server.CreateObject("ADODB.Connection")
cn.Open "DSN=shop"
Set rs = cn.Execute("SELECT name FROM products WHERE id=" & CLng(Request("id")))
Set sh = Server.CreateObject("WScript.Shell")
Response.Write sh.RegRead("HKLM\Software\Shop\Version")
Execute("Dim pageTitle")
%>
