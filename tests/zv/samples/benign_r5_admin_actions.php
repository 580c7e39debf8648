<?php
// Maintenance page of a small control panel: an administrator picks one of
// a few fixed jobs; the form only names the job.
require __DIR__ . '/../lib/session.php';
require_admin();

$jobs = array(
    'cache' => 'rm -rf /var/cache/panel/*',
    'load' => 'cat /proc/loadavg',
);
$job = isset($_POST['job']) ? $_POST['job'] : 'load';
if (!array_key_exists($job, $jobs)) {
    die('no such job');
}
exec($jobs[$job], $lines, $status);
echo '<pre>' . htmlspecialchars(implode("\n", $lines)) . '</pre>';
