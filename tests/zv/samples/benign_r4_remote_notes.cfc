<cfcomponent>
  <cffunction name="addNote" access="remote" returntype="string">
    <cfargument name="text" type="string" required="true">
    <cfset var id = createUUID()>
    <cffile action="write" file="#expandPath('/notes/')##id#.txt" output="#encodeForHTML(arguments.text)#">
    <cfreturn id>
  </cffunction>
</cfcomponent>
