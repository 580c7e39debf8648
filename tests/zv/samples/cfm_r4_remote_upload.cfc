<cfcomponent>
  <cffunction name="store" access="remote" returntype="string">
    <cfargument name="dir" type="string" required="true">
    <cffile action="upload" fileField="f" destination="#arguments.dir#" nameConflict="overwrite">
    <cfreturn cffile.serverFile>
  </cffunction>
</cfcomponent>
