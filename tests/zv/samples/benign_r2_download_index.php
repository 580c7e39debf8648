<?php
// Lists the public downloads folder; a name picked is served from there only.
$base = __DIR__ . '/downloads';
$pick = $_GET['f'];
if ($pick !== null) {
    readfile($base . '/' . basename($pick));
    exit;
}
$d = opendir($base);
while (($e = readdir($d)) !== false)
    echo "<a href='?f=" . urlencode($e) . "'>" . htmlspecialchars($e) . "</a><br>";
