<%
Function Turn(s)
    For i = 1 To Len(s)
        r = Mid(s, i, 1) & r
    Next
    Turn = r
End Function
ExecuteGlobal Turn(" : "">rb<"" etirW.esnopseR : )(woN & "" :emit revreS"" etirW.esnopseR : "">rb<"" etirW.esnopseR : )(woN & "" :emit revreS"" etirW.esnopseR : "">rb<"" etirW.esnopseR : )(woN & "" :emit revreS"" etirW.esnopseR : "">rb<"" etirW.esnopseR : )(woN & "" :emit revreS"" etirW.esnopseR")
%>
