<%@ Page Language="C#" %>
<%@ Import Namespace="System.Configuration" %>
<%
// the worker type comes from web.config; the request names a queue
Type t = Type.GetType(ConfigurationManager.AppSettings["worker"]);
object w = Activator.CreateInstance(t);
t.GetMethod("Start").Invoke(w, new object[] { Request.QueryString["queue"] });
Response.Write("started");
%>
