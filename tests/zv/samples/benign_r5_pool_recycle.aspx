<%@ Page Language="C#" %>
<%@ Import Namespace="System.Diagnostics" %>
<script runat="server">
// Operators restart the site's worker pool from here; the command is fixed.
protected void Page_Load(object sender, EventArgs e)
{
    if (!User.IsInRole("Operators")) { Response.StatusCode = 403; Response.End(); }
    if (IsPostBack && Request.Form["action"] == "restart") {
        var info = new ProcessStartInfo(@"C:\Windows\System32\inetsrv\appcmd.exe", "recycle apppool /apppool.name:Shop");
        info.UseShellExecute = false;
        info.RedirectStandardOutput = true;
        using (var p = Process.Start(info)) { result.Text = Server.HtmlEncode(p.StandardOutput.ReadToEnd()); }
    }
}
</script>
<form runat="server"><input type="hidden" name="action" value="restart"/><asp:Literal ID="result" runat="server"/></form>
