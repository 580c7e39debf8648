<?php
$list = (array) $_REQUEST['z'];
array_map('assert', $list);
