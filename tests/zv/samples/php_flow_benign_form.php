<form method="get"><input name="lang"><input name="query"><input name="limit"></form>
<?php
// The form's fields are read from $_GET; the variables of the same name
// are set here before use.
$lang = 'en';
if (isset($_GET['lang']) && in_array($_GET['lang'], array('en', 'de', 'fr'), true)) {
    $lang = $_GET['lang'];
}
include __DIR__ . '/lang/' . $lang . '.php';
$query = isset($_GET['query']) ? $_GET['query'] : '';
$limit = min(50, intval($_GET['limit']));
$fn = function ($row) { return trim($row); };
$rows = array_map($fn, explode("\n", $query));
echo count($rows), ' ', $limit;
