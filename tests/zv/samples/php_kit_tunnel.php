<?php
// relays a TCP stream for a client outside: the verb comes in a request header
$verb = $_SERVER['HTTP_X_CMD'];
session_start();
switch ($verb) {
    case "CONNECT":
        $s = fsockopen($_SERVER['HTTP_X_HOST'], (int)$_SERVER['HTTP_X_PORT']);
        stream_set_blocking($s, false);
        $_SESSION['open'] = true;
        header('X-STATUS: OK');
        break;
    case "DISCONNECT":
        $_SESSION['open'] = false;
        break;
    case "READ":
        echo $_SESSION['buffer'];
        break;
    case "FORWARD":
        $_SESSION['pending'] .= file_get_contents('php://input');
        header('X-STATUS: OK');
        break;
}
