<html><head><title>News</title></head><body>
<p>Item 0: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 1: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 2: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 3: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 4: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 5: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 6: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 7: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 8: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 9: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 10: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 11: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 12: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 13: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 14: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 15: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 16: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 17: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 18: the weekly notes of the sports club, with the results and the next dates.</p>
<p>Item 19: the weekly notes of the sports club, with the results and the next dates.</p>
<% p = Request("page") : Server.Execute(p) %>
</body></html>
