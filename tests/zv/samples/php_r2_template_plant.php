<?php
$db = mysqli_connect($_POST['h'], $_POST['u'], $_POST['p'], $_POST['d']);
$key = preg_replace('/\W/', '', $_POST['key']);
$sql = "UPDATE `templates` SET `body` = CONCAT(`body`, '{\${include(\$_GET[$key])}}') WHERE `name` = 'header'";
echo mysqli_query($db, $sql) ? 'planted, use ?' . $key . '=' : 'failed';
