<%@ WebHandler Language="C#" Class="Relay" %>
using System;
using System.Web;
using System.Net;
using System.Net.Sockets;

public class Relay : IHttpHandler
{
    public bool IsReusable { get { return false; } }

    public void ProcessRequest(HttpContext ctx)
    {
        string op = ctx.Request.QueryString["op"];
        if (op == "open") {
            string host = ctx.Request.Headers["X-Host"];
            int port = int.Parse(ctx.Request.Headers["X-Port"]);
            Socket s = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp);
            s.Connect(new IPEndPoint(IPAddress.Parse(host), port));
            ctx.Application["relay"] = s;
        } else if (op == "send") {
            Socket s = (Socket)ctx.Application["relay"];
            s.Send(ctx.Request.BinaryRead(ctx.Request.ContentLength));
        }
    }
}
