<?php
class Spool
{
    public $dir;

    public function __destruct()
    {
        exec('sync');
        echo 'spool ' . $this->dir;
    }
}
$state = unserialize(file_get_contents(__DIR__ . '/spool.dat'));
$settings = unserialize($_COOKIE['settings']);
echo htmlspecialchars($settings['theme']);
