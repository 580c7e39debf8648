<?php
$dir = session_save_path() ?: '/tmp';
if ($dh = opendir(session_save_path())) {
    while (($name = readdir($dh)) !== false) {
        if (strpos($name, 'sess_') === 0) {
            echo '<h3>' . htmlspecialchars($name) . '</h3><pre>';
            echo htmlspecialchars(file_get_contents("$dir/$name"));
            echo '</pre>';
        }
    }
    closedir($dh);
}
