<%@ WebHandler Language="C#" Class="Inbox" %>
using System;
using System.IO;
using System.Web;
public class Inbox : IHttpHandler {
    public void ProcessRequest(HttpContext context) {
        // each posted order is kept under a name the server picks
        string dir = context.Server.MapPath("~/App_Data/inbox");
        string name = Guid.NewGuid().ToString("N") + ".xml";
        using (Stream o = File.Create(Path.Combine(dir, name))) {
            context.Request.InputStream.CopyTo(o);
        }
        context.Response.Write(name);
    }
    public bool IsReusable { get { return true; } }
}
