<%@ Page Language="C#" %>
<script runat="server">
// Avatars go to their own folder under a name we make; only images are kept.
protected void Save_Click(object sender, EventArgs e) {
    string ext = System.IO.Path.GetExtension(avatar.FileName).ToLowerInvariant();
    if (ext != ".png" && ext != ".jpg") return;
    avatar.SaveAs(Server.MapPath("~/App_Data/avatars/") + Guid.NewGuid().ToString("N") + ext);
}
</script>
<form runat="server"><asp:FileUpload ID="avatar" runat="server"/><asp:Button runat="server" OnClick="Save_Click" Text="Save"/></form>
