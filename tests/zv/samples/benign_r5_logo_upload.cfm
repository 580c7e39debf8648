<!--- Shop logos: images only, into the images folder, never overwriting. --->
<cfif structKeyExists(form, "logo")>
    <cffile action="upload" filefield="logo" destination="#expandPath('./images/logos/')#"
            accept="image/png,image/jpeg" nameconflict="makeunique">
</cfif>
