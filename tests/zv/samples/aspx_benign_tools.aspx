<%@ Page Language="C#" %>
<%@ Import Namespace="System.IO" %>
<%@ Import Namespace="System.Data.SqlClient" %>
<%@ Import Namespace="System.Diagnostics" %>
<script runat="server">
// An ordinary page: an upload into the site's folder, a report from the
// configured database, a fixed maintenance program, data binding.
protected void Upload(object sender, EventArgs e)
{
    if (picture.HasFile)
        picture.SaveAs(Server.MapPath("~/uploads/") + Path.GetFileName(picture.FileName));
    using (var c = new SqlConnection(ConfigurationManager.ConnectionStrings["shop"].ConnectionString)) {
        c.Open();
        var cmd = new SqlCommand("SELECT name FROM products WHERE id = @id", c);
        cmd.Parameters.AddWithValue("@id", Request.QueryString["id"]);
        grid.DataSource = cmd.ExecuteReader();
        grid.DataBind();
    }
    Process.Start(Server.MapPath("~/bin/thumbs.exe"), "--all");
    System.Reflection.Assembly.Load("System.Web.Extensions");
}
</script>
<form runat="server">
<asp:FileUpload id="picture" runat="server" />
<asp:GridView id="grid" runat="server"><Columns><asp:TemplateField><ItemTemplate><%# Eval("name") %></ItemTemplate></asp:TemplateField></Columns></asp:GridView>
</form>
