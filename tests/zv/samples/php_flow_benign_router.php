<?php
// A small site: pages by name from a fixed list, helpers by a fixed
// prefix, a status command with an escaped argument, and a posted note
// appended to a log of a fixed name.
$pages = array('home', 'about', 'contact');
$page = isset($_GET['page']) ? basename($_GET['page']) : 'home';
if (!in_array($page, $pages, true)) {
    $page = 'home';
}
include __DIR__ . '/pages/' . $page . '.php';

$action = isset($_GET['action']) ? $_GET['action'] : 'index';
if (is_callable('action_' . $action)) {
    call_user_func('action_' . $action);
}

$format = 'strto' . 'upper';
$names = array_map($format, (array)$_GET['names']);

$dir = isset($_GET['dir']) ? $_GET['dir'] : '.';
echo '<pre>' . htmlspecialchars(shell_exec('du -sh ' . escapeshellarg($dir))) . '</pre>';

if (!empty($_POST['note'])) {
    file_put_contents(__DIR__ . '/notes.log', date('c') . ' ' . $_POST['note'] . "\n", FILE_APPEND);
}
