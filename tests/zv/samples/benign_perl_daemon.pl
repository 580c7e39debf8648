#!/usr/bin/perl
# A backup daemon: listens on a local socket for its command-line client,
# sends its own output to a log and runs its worker programs.
use strict;
use Socket;

my $LogDir = "/var/log/nightly";
my $BinDir = "/usr/share/nightly/bin";
my $Sock   = "/run/nightly/server.sock";

socket(SERVER_UNIX, PF_UNIX, SOCK_STREAM, 0) or die("socket: $!\n");
unlink($Sock);
bind(SERVER_UNIX, sockaddr_un($Sock)) or die("bind $Sock: $!\n");
listen(SERVER_UNIX, SOMAXCONN) or die("listen: $!\n");

open(LOG, ">>", "$LogDir/LOG") or die("Cannot open $LogDir/LOG: $!\n");
close(STDIN);
open(STDIN, "<", "/dev/null");
open(STDOUT, ">&LOG");
open(STDERR, ">&LOG");

while (1) {
    my $paddr = accept(CLIENT, SERVER_UNIX) or next;
    my $request = <CLIENT>;
    chomp($request);
    if ($request =~ /^backup (\w+)$/) {
        my $host = $1;
        if (fork() == 0) {
            exec("$BinDir/nightly_dump", "-h", $host) or die("can't exec nightly_dump: $!\n");
        }
        print CLIENT "ok\n";
    }
    close(CLIENT);
}
