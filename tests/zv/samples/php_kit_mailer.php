<?php
// sends one letter to every address pasted into the form
if (isset($_POST['go'])) {
    $sender = $_POST['sender'];
    $list = explode("\n", $_POST['maillist']);
    foreach ($list as $rcpt) {
        mail($rcpt, $_POST['subject'], $_POST['body'], "From: " . $sender);
    }
}
?>
<form method="post"><textarea name="maillist"></textarea><input name="sender"><input type="submit" name="go"></form>
