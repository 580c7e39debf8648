<?php
// probes a range of ports on a host from the form
$host = $_POST['host'];
for ($p = (int)$_POST['start_port']; $p <= (int)$_POST['end_port']; $p++) {
    $c = @fsockopen($host, $p, $errno, $errstr, 1);
    if ($c) {
        echo "$p open<br>";
        fclose($c);
    }
}
