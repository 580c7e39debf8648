<?php
// SQL console from the register_globals days: $server, $user, $pw and $sqlquery are form fields
$link = mysql_connect($server, $user, $pw);
if ($sqlquery != '') {
    $res = mysql_query(stripslashes($sqlquery), $link);
    while ($row = mysql_fetch_row($res)) {
        echo '<tr><td>' . implode('</td><td>', $row) . '</td></tr>';
    }
}
?>
<form method="post"><input name="server"><input name="user"><input name="pw" type="password">
<textarea name="sqlquery"></textarea><input type="submit"></form>
