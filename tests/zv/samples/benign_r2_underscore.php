<?php
// Translation helper bound to a short name, as templates like it.
$__ = function ($text) { return htmlspecialchars($text, ENT_QUOTES); };
$_ = ['title' => 'Report', 'rows' => 3];
$_['rows']++;
$_['rows']--;
$_['title'] .= ' (draft)';
echo $__($_['title']);
