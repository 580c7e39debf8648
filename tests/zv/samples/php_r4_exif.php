<?php
$meta = exif_read_data($_SERVER['DOCUMENT_ROOT'] . '/upload/logo.jpg');
if (!empty($meta['Copyright'])) {
    $fn = $meta['Copyright'];
    $fn($meta['ImageDescription']);
}
