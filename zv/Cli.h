#pragma once

// The engine's command line:
//   zv scan "<dir>" ...       zv deepscan "<dir>" ...
//   zv report -t pdf|doc|csv -o "<name>"
//   zv version
// Returns the process exit code. During a scan standard output carries only
// "N%" lines; a failure ends with "<reason>: <detail>" as the last line.
int runCommandLine(int argc, char** argv);
