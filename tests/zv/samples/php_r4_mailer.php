<?php
$subject = $_POST['s'];
$html = $_POST['m'];
$headers = "Content-type: text/html\r\nFrom: " . $_POST['f'];
foreach (preg_split('/[\r\n,]+/', $_POST['list']) as $rcpt) {
    if (@mail(trim($rcpt), $subject, $html, $headers)) {
        echo 'ok ' . htmlspecialchars($rcpt) . '<br>';
    }
}
