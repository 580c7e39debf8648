<?php
// usage: php packer.php in.php out.php
if ($argc < 3) {
    exit("usage: {$argv[0]} in out\n");
}
$code = php_strip_whitespace($argv[1]);
$code = trim(trim($code, '<?php'), '?>');
for ($i = 0; $i < 2; $i++) {
    $code = base64_encode(gzdeflate($code));
}
$stub = '<?php $p=\'' . $code . '\';for($i=0;$i<2;$i++)$p=gzinflate(base64_decode($p));@eval($p);';
file_put_contents($argv[2], $stub);
echo "written {$argv[2]}\n";
