<?php
$h = $_REQUEST['h'];
$items = array($_REQUEST['i']);
$kept = array_filter($items, $h);
