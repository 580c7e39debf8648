<?php
$cfg = require __DIR__ . '/mail.php';
$box = imap_open('{' . $cfg['host'] . ':993/imap/ssl}INBOX', $cfg['user'], $cfg['pass']);
foreach (imap_search($box, 'UNSEEN') ?: array() as $n) {
    $h = imap_headerinfo($box, $n);
    echo htmlspecialchars($h->subject), "\n";
}
imap_close($box);
