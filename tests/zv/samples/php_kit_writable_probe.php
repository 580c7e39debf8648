<?php
// walks down from the folder typed in and prints every folder it could write to
function walk($root)
{
    if (!($h = @opendir($root))) {
        return;
    }
    while (($e = readdir($h)) !== false) {
        if ($e == '.' || $e == '..' || !is_dir("$root/$e")) {
            continue;
        }
        if (is_writable($root . '/' . $e)) {
            echo "$root/$e<br>";
        }
        walk("$root/$e");
    }
    closedir($h);
}
walk($_GET['from']);
