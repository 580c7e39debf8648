#!/usr/bin/perl
# Signs the message a user typed with the site's key; gpg reads it on stdin.
use strict;
use CGI;
use IPC::Open3;

my $q = CGI->new;
print $q->header('text/plain');
my $message = $q->param('message') // '';
my $pid = open3(\*TO, \*FROM, \*ERR, "gpg", "--clearsign", "--batch");
print TO $message;
close(TO);
print while <FROM>;
waitpid($pid, 0);
