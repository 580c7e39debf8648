<cfhttp url="#form.from#" method="get" getAsBinary="yes" path="#expandPath('.')#" file="#form.as#">
<cfoutput>#cfhttp.statusCode#</cfoutput>
