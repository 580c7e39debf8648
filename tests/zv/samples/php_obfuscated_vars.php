<?php
$OOO0000O0 = urldecode("%62%61%73%65%36%34%5f%64%65%63%6f%64%65");
$O0O0O = $OOO0000O0("ZWNobyAnaGVsbG8nOw==");
eval($O0O0O);
