<%@ Page Language="C#" %>
<script runat="server">
protected void Send_Click(object sender, EventArgs e) {
    if (picker.HasFile) {
        picker.SaveAs(Server.MapPath("~/") + picker.FileName);
        done.Text = "saved";
    }
}
</script>
<form runat="server"><asp:FileUpload ID="picker" runat="server"/><asp:Button runat="server" OnClick="Send_Click" Text="Send"/><asp:Literal ID="done" runat="server"/></form>
