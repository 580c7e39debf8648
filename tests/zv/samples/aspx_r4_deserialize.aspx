<%@ Page Language="C#" %>
<%@ Import Namespace="System.Web.UI" %>
<%
var f = new ObjectStateFormatter();
object state = f.Deserialize(Request.Cookies["st"].Value);
Response.Write(state == null ? "" : state.GetType().Name);
%>
