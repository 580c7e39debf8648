<%@ Page Language="C#" %>
<%@ Import Namespace="System.IO" %>
<%@ Import Namespace="System.Runtime.Serialization.Formatters.Binary" %>
<script runat="server">
// the menu is cached in a file the site writes itself
protected void Page_Load(object sender, EventArgs e)
{
    var bf = new BinaryFormatter();
    using (var s = File.OpenRead(Server.MapPath("~/App_Data/menu.bin")))
        menu.DataSource = bf.Deserialize(s);
    menu.DataBind();
    title.Text = Server.HtmlEncode(Request.QueryString["section"] ?? "Home");
}
</script>
<asp:Label ID="title" runat="server" /><asp:Repeater ID="menu" runat="server" />
