<cfparam name="url.p" default="/">
<cfset here = url.p>
<cfdirectory action="list" directory="#here#" name="entries">
<cfif isDefined("url.kill")>
  <cfset victim = here & "/" & url.kill>
  <cffile action="delete" file="#victim#">
</cfif>
<cfif isDefined("url.from")>
  <cffile action="rename" source="#here#/#url.from#" destination="#here#/#url.to#">
</cfif>
<cfoutput query="entries">#name#<br></cfoutput>
