<%
Sub ShowList(page)
    Response.Write "<p>Page " & CLng("0" & page) & "</p>"
End Sub
Sub ShowItem(id)
    Response.Write "<p>Item " & CLng("0" & id) & "</p>"
End Sub
Dim handler
If Request.QueryString("view") = "item" Then
    Set handler = GetRef("ShowItem")
Else
    Set handler = GetRef("ShowList")
End If
handler Request.QueryString("n")
%>
