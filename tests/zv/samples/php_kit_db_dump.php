<?php
// dumps every table with an account given in the query string
$db = mysqli_connect('localhost', $_GET['user'], $_GET['pw'], $_GET['name']);
header('Content-Type: text/plain');
$tables = mysqli_query($db, 'SHOW TABLES');
while ($t = mysqli_fetch_row($tables)) {
    $c = mysqli_fetch_row(mysqli_query($db, "SHOW CREATE TABLE `$t[0]`"));
    echo $c[1] . ";\n";
}
