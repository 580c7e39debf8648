<%@ Page Language="C#" %>
<script runat="server">
void Page_Load(object sender, EventArgs e) {
    var q = Request.QueryString["q"];
    Label1.Text = Server.HtmlEncode(q);
    System.Diagnostics.Process.Start("notepad.exe");
}
</script>
