<?php
// Media library page of the back office: lists the uploads folder and lets an
// editor remove one of its files.
session_start();
if (empty($_SESSION['editor'])) {
    header('Location: login.php');
    exit;
}
$base = __DIR__ . '/uploads';
if (isset($_POST['remove']) && hash_equals($_SESSION['csrf'], $_POST['csrf'])) {
    $name = basename($_POST['remove']);
    if (is_file("$base/$name")) {
        unlink("$base/$name");
    }
}
echo '<p>Free space: ' . round(disk_free_space($base) / 1048576) . ' MB</p><table>';
foreach (scandir($base) as $f) {
    if ($f[0] === '.') {
        continue;
    }
    $mode = substr(sprintf('%o', fileperms("$base/$f")), -4);
    $size = filesize("$base/$f");
    echo '<tr><td>' . htmlspecialchars($f) . "</td><td>$mode</td><td>$size</td>";
    echo '<td><form method="post"><input type="hidden" name="remove" value="' . htmlspecialchars($f) . '">';
    echo '<input type="hidden" name="csrf" value="' . $_SESSION['csrf'] . '"><button>Delete</button></form></td></tr>';
}
echo '</table>';
