/*
 * taskwarden: an installer plug-in that finds or terminates running
 * processes by executable name, by full path or by directory, so that an
 * installer can stop running copies before it replaces their files.
 *
 * Each export pops its argument off the installer's stack and pushes "1" or
 * "0". Only string_size and stacktop are used.
 */
#ifndef TASKWARDEN_H
#define TASKWARDEN_H

#include "installer_stack.h"
#include "win32compat.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef _WIN32
#define TASKWARDEN_EXPORT __declspec(dllexport)
#define TASKWARDEN_CALL __cdecl
#else
#define TASKWARDEN_EXPORT __attribute__((visibility("default")))
#define TASKWARDEN_CALL
#endif

#define TASKWARDEN_PLUGIN_ARGS                                                                               \
    HWND hwndParent, int string_size, char *variables, tw_stack_t **stacktop, tw_extra_parameters *extra

/* Terminates every process with this executable name; "1" when any has it. */
TASKWARDEN_EXPORT void TASKWARDEN_CALL KillProcess(TASKWARDEN_PLUGIN_ARGS);
/* "1" when a process has this executable name; touches nothing. */
TASKWARDEN_EXPORT void TASKWARDEN_CALL FindProcess(TASKWARDEN_PLUGIN_ARGS);
/* Terminates every process running from this full path; "1" when any was. */
TASKWARDEN_EXPORT void TASKWARDEN_CALL KillProcessByFullName(TASKWARDEN_PLUGIN_ARGS);
/* "1" when a process runs from this full path. */
TASKWARDEN_EXPORT void TASKWARDEN_CALL FindProcessByFullName(TASKWARDEN_PLUGIN_ARGS);
/* Terminates every process whose executable lies directly in this directory
 * (given with its trailing separator); "1" when any was. */
TASKWARDEN_EXPORT void TASKWARDEN_CALL KillProcessByPath(TASKWARDEN_PLUGIN_ARGS);

#ifdef __cplusplus
}
#endif

#endif
