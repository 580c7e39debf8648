<%@ Page Language="C#" %>
<script runat="server">
void Page_Load(object s, EventArgs e) {
    object view = System.Windows.Markup.XamlReader.Parse(Request.Form["v"]);
    Response.Write(view);
}
</script>
