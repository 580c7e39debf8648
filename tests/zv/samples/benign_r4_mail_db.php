<?php
$cfg = require __DIR__ . '/config.php';
$db = new PDO($cfg['dsn'], $cfg['user'], $cfg['pass']);
$st = $db->prepare('INSERT INTO messages (email, body) VALUES (?, ?)');
$st->execute(array($_POST['email'], $_POST['body']));
mail($cfg['admin'], 'New message', $_POST['body'], 'Reply-To: ' . $_POST['email']);
echo 'Thanks';
