<%@ Page Language="C#" %>
<script runat="server">
// view state sent in a field of its own (older pages that compress it)
protected override object LoadPageStateFromPersistenceMedium()
{
    return new LosFormatter().Deserialize(Request.Form["__VSTATE"]);
}
protected override void SavePageStateToPersistenceMedium(object state)
{
    var w = new System.IO.StringWriter();
    new LosFormatter().Serialize(w, state);
    ClientScript.RegisterHiddenField("__VSTATE", w.ToString());
}
</script>
<form runat="server"><asp:TextBox ID="q" runat="server" /></form>
