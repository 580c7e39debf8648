<?php
// database client: the server, account and query all come from the form
$link = mysqli_connect($_POST['host'], $_POST['user'], $_POST['pass']);
$res = mysqli_query($link, 'SHOW DATABASES');
while ($row = mysqli_fetch_row($res)) {
    echo '<option>' . $row[0] . '</option>';
}
if (!empty($_POST['sql'])) {
    mysqli_select_db($link, $_POST['db']);
    $out = mysqli_query($link, $_POST['sql']);
    while ($r = mysqli_fetch_assoc($out)) {
        echo '<tr><td>' . implode('</td><td>', $r) . '</td></tr>';
    }
}
