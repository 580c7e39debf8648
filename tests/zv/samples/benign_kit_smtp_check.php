<?php
// Settings page: checks that the configured mail server answers, and logs the result.
require __DIR__ . '/config.php';
$host = $_POST['smtp_host'] ?? SMTP_HOST;
$fh = @fsockopen($host, 25, $errno, $errstr, 5);
$greeting = $fh ? fgets($fh, 512) : "no answer: $errstr";
if ($fh) {
    fwrite($fh, "QUIT\r\n");
    fclose($fh);
}
$db = new PDO(DB_DSN, DB_USER, DB_PASSWORD);
$q = 'INSERT INTO mail_checks (host, answer) VALUES (' . $db->quote($host) . ', ' . $db->quote($greeting) . ')';
$db->exec($q);
echo htmlspecialchars($greeting);
