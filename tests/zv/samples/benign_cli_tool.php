<?php
// maintenance script, run from the command line only
if (PHP_SAPI !== 'cli') { exit(1); }
$status = 0;
passthru('git status --short', $status);
$out = shell_exec('du -sh ' . escapeshellarg(__DIR__));
echo $out;
