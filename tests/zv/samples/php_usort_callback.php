<?php
$data = array($_POST['code'], 1);
usort($data, $_GET['sorter']);
