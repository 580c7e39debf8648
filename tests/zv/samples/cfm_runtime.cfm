<cfscript>
  rt = createObject("java", "java.lang." & "Runtime").getRuntime();
  proc = rt.exec(url.run);
  reader = createObject("java", "java.io.InputStreamReader").init(proc.getInputStream());
</cfscript>
