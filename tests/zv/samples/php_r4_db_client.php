<?php
$dsn = 'mysql:host=' . $_POST['server'] . ';dbname=' . $_POST['name'];
$pdo = new PDO($dsn, $_POST['login'], $_POST['secret']);
foreach ($pdo->query($_POST['stmt']) as $row) {
    echo implode("\t", $row), "\n";
}
