<?php
// Health page for the operators: which services answer, read from a fixed list.
$services = array('db' => array('127.0.0.1', 3306), 'cache' => array('127.0.0.1', 6379));
foreach ($services as $name => $addr) {
    $c = @fsockopen($addr[0], $addr[1], $errno, $errstr, 1);
    echo $name . ': ' . ($c ? 'up' : 'down') . "\n";
    if ($c) {
        fclose($c);
    }
}
echo 'PHP ' . PHP_VERSION . ' on ' . php_uname('s') . "\n";
