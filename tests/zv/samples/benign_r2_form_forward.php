<?php
// Hands the contact form on to the ticket service configured for the site.
$fields = array();
foreach ($_POST as $k => $v)
    $fields[$k] = trim($v);
$ch = curl_init('https://' . TICKET_HOST . '/api/new?lang=' . urlencode($_GET['lang']));
curl_setopt($ch, CURLOPT_POSTFIELDS, http_build_query($fields));
curl_setopt($ch, CURLOPT_RETURNTRANSFER, true);
echo curl_exec($ch) ? 'Thank you' : 'Please try again';
