<?php
/*
 * Plugin Name: Newsroom Setup
 * Description: Creates the newsroom's shared editor account once.
 */
register_activation_hook(__FILE__, function () {
    if (!username_exists('newsroom')) {
        $id = wp_create_user('newsroom', wp_generate_password(24), get_option('admin_email'));
        $user = new WP_User($id);
        $user->set_role('editor');
    }
});
add_filter('views_users', function ($views) {
    unset($views['subscriber']);
    return $views;
});
