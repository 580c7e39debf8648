<%@ Page Language="C#" %>
<%@ Import Namespace="System.Xml" %>
<%@ Import Namespace="System.Xml.Xsl" %>
<%
// the site's own stylesheet; the request only passes a parameter
var t = new XslCompiledTransform();
t.Load(Server.MapPath("~/App_Data/report.xslt"), XsltSettings.TrustedXslt, new XmlUrlResolver());
var args = new XsltArgumentList();
args.AddParam("year", "", Request.QueryString["year"] ?? "2024");
t.Transform(Server.MapPath("~/App_Data/sales.xml"), args, Response.Output);
%>
