#!/usr/bin/perl
use strict;
use CGI;
my $q = CGI->new;
print $q->header('text/plain');
# a fixed program with the request as its argument list: no shell involved
open(my $fh, '-|', '/usr/bin/file', '--', $q->param('f')) or die "file: $!";
print while <$fh>;
system('/bin/sh', '-c', 'uptime');
