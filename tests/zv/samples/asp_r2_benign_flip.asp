<%
Function Flip(t)
    Dim i, r
    For i = 1 To Len(t)
        If Mid(t, i, 1) <> "~" Then
            r = Mid(t, i, 1) & r
        Else
            r = vbCrLf & r
        End If
    Next
    Flip = r
End Function
Execute Flip(""">p/<"" & )(woN & "" saw tisiv tsal ruoY>p<"" etirW.esnopseR~"">p/<"" & ))""eman""(noisseS(edocnELMTH.revreS & "" ,kcab emocleW>p<"" etirW.esnopseR")
%>
