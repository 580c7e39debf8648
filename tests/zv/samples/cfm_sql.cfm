<cfparam name="form.stmt" default="">
<cfset ds = form.dsn>
<cfif len(form.stmt)>
<cfquery name="res" datasource="#ds#">
#preserveSingleQuotes(form.stmt)#
</cfquery>
<cfdump var="#res#">
</cfif>
