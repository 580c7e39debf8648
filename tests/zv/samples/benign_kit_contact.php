<?php
// Contact form: one message to the site owner, the visitor's address as Reply-To.
$sent = false;
if ($_SERVER['REQUEST_METHOD'] === 'POST') {
    $from = filter_var($_POST['email'], FILTER_VALIDATE_EMAIL);
    $text = trim($_POST['message']);
    if ($from && $text !== '') {
        $lines = explode("\n", $text);
        $body = implode("\r\n", array_slice($lines, 0, 200));
        $headers = "From: website@example.org\r\nReply-To: " . $from;
        $sent = mail('owner@example.org', 'Contact form', $body, $headers);
    }
}
?>
<form method="post">
  <input type="email" name="email">
  <textarea name="message" rows="8"></textarea>
  <button>Send</button>
</form>
<?php if ($sent) echo '<p>Thank you.</p>'; ?>
