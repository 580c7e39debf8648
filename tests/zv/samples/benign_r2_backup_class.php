<?php
namespace App\Maintenance;

// Nightly backup run from the scheduler, credentials from the site config.
class Backup
{
    public function run(array $cfg, string $target): void
    {
        $db = mysqli_connect($cfg['host'], $cfg['user'], $cfg['pass'], $cfg['name']);
        $fp = gzopen($target, 'w9');
        foreach ($db->query('SHOW TABLES')->fetch_all() as [$table]) {
            gzwrite($fp, $db->query("SHOW CREATE TABLE `$table`")->fetch_row()[1] . ";\n");
            foreach ($db->query("SELECT * FROM `$table`") as $row) {
                gzwrite($fp, json_encode($row) . "\n");
            }
        }
        gzclose($fp);
    }
}
