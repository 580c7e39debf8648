<!--- Exchange rates, fetched once a day and kept for the shop pages. --->
<cfhttp url="https://rates.example.org/today.json" method="get" result="rates">
<cffile action="write" file="#expandPath('./data/rates.json')#" output="#rates.fileContent#">
<cfinclude template="header.cfm">
