<?php
// Removes sessions idle for a day and prints how many users are signed in.
$dir = '/tmp/app-sessions';
$active = 0;
if ($dh = opendir('/tmp/app-sessions')) {
    while (($name = readdir($dh)) !== false) {
        if (strncmp($name, 'sess_', 5) !== 0)
            continue;
        $path = "$dir/$name";
        if (filemtime($path) < time() - 86400) {
            unlink($path);
        } elseif (strpos(file_get_contents($path), 'uid|') !== false) {
            $active++;
        }
    }
    closedir($dh);
}
echo "$active signed in\n";
