#!/usr/bin/perl
use CGI qw(:standard);
sub render {
    my $tpl = shift;
    my $html = eval $tpl;
    return $html;
}
print header(), render(param('t'));
