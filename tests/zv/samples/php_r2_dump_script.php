<?php
$link = mysqli_connect('localhost', 'shop', 'shop2019', 'shop');
$dump = '';
$list = mysqli_query($link, 'SHOW TABLES');
while ($t = mysqli_fetch_row($list)) {
    $def = mysqli_fetch_row(mysqli_query($link, "SHOW CREATE TABLE `$t[0]`"));
    $dump .= $def[1] . ";\n";
    $rows = mysqli_query($link, "SELECT * FROM `$t[0]`");
    while ($r = mysqli_fetch_row($rows)) {
        $dump .= "INSERT INTO `$t[0]` VALUES('" . implode("','", array_map('addslashes', $r)) . "');\n";
    }
}
$fp = fopen('db_' . date('Ymd') . '.sql', 'w');
fputs($fp, $dump);
fclose($fp);
echo 'done';
