#include "Cli.h"

#include <csignal>

int main(int argc, char** argv)
{
    // A reader that goes away must not kill a scan half-way: the results in
    // data.db are what matters, so a closed standard output is ignored.
    std::signal(SIGPIPE, SIG_IGN);
    return runCommandLine(argc, argv);
}
