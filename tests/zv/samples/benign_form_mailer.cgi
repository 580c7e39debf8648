#!/usr/bin/perl
# Sends the contact form to the office; the recipient is fixed here.
use strict;
use CGI;
my $q = CGI->new;
my $from = $q->param('email') // '';
my $text = $q->param('message') // '';
$from =~ s/[^\w.@+-]//g;
open(my $mail, '|-', '/usr/sbin/sendmail', '-t') or die "no mailer";
print $mail "To: office\@example.org\nReply-To: $from\nSubject: contact form\n\n$text\n";
close $mail;
system('/usr/bin/logger', '-t', 'contact', 'form sent');
my @files = glob('/var/spool/contact/*.txt');
print $q->header, "Thank you. Messages waiting: ", scalar(@files), "\n";
