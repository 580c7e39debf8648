<?php
// Nightly backup of the shop database, run from cron; the account is the shop's own.
require __DIR__ . '/config.php';
$db = mysqli_connect(DB_HOST, DB_USER, DB_PASSWORD, DB_NAME);
$out = gzopen(BACKUP_DIR . '/shop-' . date('Ymd') . '.sql.gz', 'w9');
$tables = mysqli_query($db, 'SHOW TABLES');
while ($t = mysqli_fetch_row($tables)) {
    $create = mysqli_fetch_row(mysqli_query($db, "SHOW CREATE TABLE `$t[0]`"));
    gzwrite($out, "DROP TABLE IF EXISTS `$t[0]`;\n" . $create[1] . ";\n");
    $rows = mysqli_query($db, "SELECT * FROM `$t[0]`");
    while ($r = mysqli_fetch_row($rows)) {
        $vals = array_map(function ($v) use ($db) {
            return $v === null ? 'NULL' : "'" . mysqli_real_escape_string($db, $v) . "'";
        }, $r);
        gzwrite($out, "INSERT INTO `$t[0]` VALUES (" . implode(',', $vals) . ");\n");
    }
}
gzclose($out);
