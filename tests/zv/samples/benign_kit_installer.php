<?php
// Setup step 2: checks the database account typed in by the person installing the site.
$error = '';
if (isset($_POST['dbhost'])) {
    $db = @new mysqli($_POST['dbhost'], $_POST['dbuser'], $_POST['dbpass'], $_POST['dbname']);
    if ($db->connect_errno) {
        $error = 'Cannot connect: ' . htmlspecialchars($db->connect_error);
    } else {
        $db->query('CREATE TABLE IF NOT EXISTS site_settings (name VARCHAR(64) PRIMARY KEY, value TEXT)');
        file_put_contents(__DIR__ . '/../config.php', "<?php\n" . var_export(array(
            'host' => $_POST['dbhost'], 'user' => $_POST['dbuser'], 'name' => $_POST['dbname'],
        ), true) . ";\n");
        header('Location: step3.php');
        exit;
    }
}
