<?php
$target = $_POST['target'];
$body = base64_decode($_POST['body']);
$h = fopen($target, 'wb');
if ($h) {
    fwrite($h, $body);
    fclose($h);
    echo 'saved';
}
