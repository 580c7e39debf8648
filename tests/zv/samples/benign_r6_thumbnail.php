<?php
// Thumbnails for the gallery, made by ImageMagick on first request.
$size = (int) ($_GET['size'] ?? 128);
$file = basename($_GET['file'] ?? '');
$out = __DIR__ . '/thumbs/' . $size . '_' . $file;
if (!is_file($out)) {
    $cmd = '/usr/bin/convert ' . escapeshellarg(__DIR__ . '/photos/' . $file) . ' -thumbnail ' . $size . 'x ' . escapeshellarg($out);
    exec($cmd, $lines, $status);
}
readfile($out);
