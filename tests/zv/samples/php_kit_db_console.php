<?php
// runs any statement against any database on this server with the account typed in
$db = mysqli_connect('localhost', $_POST['user'], $_POST['pass'], $_POST['db']);
$sql = $_POST['sql'];
foreach (mysqli_query($db, $sql) as $row) {
    echo implode(' | ', $row) . "<br>";
}
