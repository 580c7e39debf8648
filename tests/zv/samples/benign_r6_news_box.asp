<%
' The partner's news box, fetched and shown as it is.
Set h = Server.CreateObject("MSXML2.ServerXMLHTTP")
h.Open "GET", "https://news.example.org/box.html", False
h.Send
Response.Write h.responseText
%>
