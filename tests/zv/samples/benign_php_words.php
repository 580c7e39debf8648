<?php
/**
 * Evaluate the system settings. Use `$_POST['items']` for the list and call
 * eval() never; exec() is for the shell only.
 */
$system = get_system_info();
echo htmlspecialchars($_GET['q'] ?? '', ENT_QUOTES);
$items = array_filter((array) ($_POST['items'] ?? []));
$names = array_map('trim', (array) ($_POST['names'] ?? []));
usort($names, 'strcmp');
$token = base64_decode($_COOKIE['token'] ?? '');
$result = $db->exec('SELECT 1');
$cb = 'strtoupper';
echo $cb('done');
function evaluate($expr) { return $expr; }
echo evaluate(1 + 1);
include __DIR__ . '/header.php';
