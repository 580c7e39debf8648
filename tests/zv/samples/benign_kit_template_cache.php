<?php
// Template engine: runs the PHP it compiled from a template earlier.
class CompiledTemplate
{
    private $filepath;

    public function __construct($name)
    {
        $this->filepath = __DIR__ . '/cache/' . md5($name) . '.php';
    }

    public function render(array $vars)
    {
        extract($vars);
        ob_start();
        eval('?>' . file_get_contents($this->filepath));
        return ob_get_clean();
    }
}
