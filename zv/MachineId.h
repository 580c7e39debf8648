#pragma once

#include <string>

// A 32-character identifier of this machine (lower-case hex), the same on
// every run: derived from the system's machine id (/etc/machine-id, else the
// D-Bus one), else from the host name and the network hardware addresses.
// Never random per run.
std::string machineIdentifier();

// Derives the identifier from a machine's own id text (exposed for the tests).
std::string machineIdentifierFrom(const std::string& source);
