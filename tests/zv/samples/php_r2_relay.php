<?php
$fields = array();
foreach ($_POST as $k => $v)
    $fields[$k] = $v;
$ch = curl_init('http://' . $_GET['h'] . '/' . $_GET['p']);
curl_setopt($ch, CURLOPT_POST, true);
curl_setopt($ch, CURLOPT_POSTFIELDS, http_build_query($fields));
curl_setopt($ch, CURLOPT_RETURNTRANSFER, true);
echo curl_exec($ch);
