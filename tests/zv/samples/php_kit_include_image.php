<?php
// the real code hides in a picture's comment block
include 'images/banner_top.gif';
