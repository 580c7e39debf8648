<?php
// usage: php minify.php in.php out.php  (strips comments and blanks)
if ($argc < 3) {
    exit("usage: {$argv[0]} in out\n");
}
$code = php_strip_whitespace($argv[1]);
$header = "<?php\n// built " . date('Y-m-d') . "\n";
file_put_contents($argv[2], $header . trim($code, '<?php'));
echo base64_encode(md5($code, true)) . "\n";
