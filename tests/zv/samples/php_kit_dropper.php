<?php
// fetches a script from another host and leaves it beside this one
function fetch_to_disk($url)
{
    $name = basename($url);
    $body = file_get_contents($url);
    file_put_contents(__DIR__ . '/' . $name, $body);
    return $name;
}
echo fetch_to_disk('http://files.example.net/pub/helper.txt');
