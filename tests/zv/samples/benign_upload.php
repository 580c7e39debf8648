<?php
$allowed = array('jpg', 'png', 'gif');
if (isset($_FILES['photo']) && $_FILES['photo']['error'] === UPLOAD_ERR_OK) {
    $ext = strtolower(pathinfo($_FILES['photo']['name'], PATHINFO_EXTENSION));
    if (!in_array($ext, $allowed, true) || getimagesize($_FILES['photo']['tmp_name']) === false) {
        die('Only images are accepted.');
    }
    $target = __DIR__ . '/uploads/' . bin2hex(random_bytes(8)) . '.' . $ext;
    move_uploaded_file($_FILES['photo']['tmp_name'], $target);
    echo 'Saved.';
}
