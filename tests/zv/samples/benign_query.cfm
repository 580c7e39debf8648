<!--- product list: the request only picks a category, bound as a parameter --->
<cfparam name="url.cat" default="1">
<cfquery name="items" datasource="shop">
  SELECT id, title FROM products
  WHERE category = <cfqueryparam value="#url.cat#" cfsqltype="cf_sql_integer">
</cfquery>
<cfset total = evaluate("items.recordCount * 1")>
<cffile action="write" file="#expandPath('./last.txt')#" output="#now()#">
<cfoutput query="items"><a href="item.cfm?id=#id#">#encodeForHTML(title)#</a><br></cfoutput>
