<?php
// Image helpers of a small gallery: reads PNG headers, formats hash names
// from the old password module, loads the generated table of MIME types.

class Gallery_Image
{
    public function isPng($path)
    {
        $f = fopen($path, 'rb');
        $head = fread($f, 8);
        fclose($f);
        return $head == chr(137) . 'PNG' . chr(13) . chr(10) . chr(26) . chr(10);
    }

    public function hashLabel($stored)
    {
        // {sha256}abc -> {SHA256}abc
        return preg_replace('/^({.*?})/e', "Gallery_Text::upper('\\1')", $stored);
    }
}

eval(file_get_contents('/usr/share/gallery/mime-table.php.txt'));

$image = new Gallery_Image();
$name = basename($_GET['file']);
if ($image->isPng('/srv/gallery/' . $name)) {
    echo htmlspecialchars($name) . ' is a PNG image';
}
