<%
' Execute the query and show the rows
Set rs = conn.Execute("SELECT name FROM users")
Response.Write(Server.HTMLEncode(Request("q")))
%>
