<object runat="server" id="conn" scope="page" classid="clsid:00000514-0000-0010-8000-00AA006D2EA4"></object>
<%
' ADODB.Connection declared by class id; the request only picks a number
conn.Open Application("dsn")
Set rs = conn.Execute("SELECT title FROM pages WHERE id = " & CLng("0" & Request.QueryString("id")))
If Not rs.EOF Then Response.Write Server.HTMLEncode(rs("title"))
conn.Close
%>
