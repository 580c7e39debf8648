<%@ Language="JScript" %>
<%
var add = new Function("a", "b", "return a + b;");
var total = 0;
for (var e = new Enumerator(Request.Form("qty")); !e.atEnd(); e.moveNext())
    total = add(total, parseInt(e.item(), 10) || 0);
Response.Write("Items: " + total);
%>
