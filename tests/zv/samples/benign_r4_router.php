<?php
class Pages
{
    public function home() { return 'Welcome'; }
    public function faq() { return 'Questions'; }
}
$allowed = array('home', 'faq');
$page = isset($_GET['p']) ? $_GET['p'] : 'home';
if (!in_array($page, $allowed, true)) $page = 'home';
$view = isset($_GET['v']) ? $_GET['v'] : 'html';
if (!preg_match('/^[a-z]+$/', $view)) {
    http_response_code(404);
    exit;
}
echo call_user_func(array(new Pages(), $page));
include __DIR__ . '/views/' . $view . '.php';
