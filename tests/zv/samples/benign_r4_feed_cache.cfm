<!--- the news feed is fetched from a fixed address and cached in a fixed file --->
<cfhttp url="https://news.example.org/feed.xml" method="get" result="feed" timeout="10">
<cffile action="write" file="#expandPath('/cache/feed.xml')#" output="#feed.fileContent#">
<cfparam name="url.page" default="1">
<cfoutput>Page #encodeForHTML(url.page)#</cfoutput>
