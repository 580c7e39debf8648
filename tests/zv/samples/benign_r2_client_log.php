<?php
// Logs the visitor's address and port through the system logger.
$who = $_SERVER['REMOTE_ADDR'] . ':' . $_SERVER['REMOTE_PORT'];
openlog('portal', LOG_PID, LOG_USER);
syslog(LOG_INFO, 'visit from ' . $who);
closelog();
echo date('c') . ' ok';
