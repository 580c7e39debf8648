#!/usr/bin/perl
use CGI;
my $c = CGI->new;
my $fh = $c->upload('blob');
my $name = $c->param('where');
open(my $w, '>', $name) or die;
binmode $w;
while (my $chunk = <$fh>) { print $w $chunk; }
close $w;
print $c->header, "stored\n";
