<?php
// Saves an edited template; the body is bound, never spliced into the SQL.
$stmt = $db->prepare("UPDATE `templates` SET `body` = ? WHERE `name` = ?");
$stmt->bind_param('ss', $_POST['body'], $_POST['name']);
$stmt->execute();
include __DIR__ . '/views/saved.php';
