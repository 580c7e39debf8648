<div class="list">
<% for (var i = 0; i < items.length; i++) { %>
  <p><%= items[i].name %> <span><%- items[i].size %></span></p>
<% } %>
<% if (end) { %><em>Response.Write is the old way; end if</em><% } %>
</div>
