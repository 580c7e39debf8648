<%@ Page Language="C#" %>
<script runat="server">
// Keeps a copy of the vendor's price list for the shop.
void Page_Load(object s, EventArgs e) {
    var wc = new System.Net.WebClient();
    byte[] list = wc.DownloadData("https://vendor.example.org/prices.csv");
    System.IO.File.WriteAllBytes(Server.MapPath("~/App_Data/prices.csv"), list);
}
</script>
