/*
 * A stand-in for a running program that an installer wants to stop.
 *
 *   helper                    echoes every byte of standard input back, so a
 *                             test can tell it is alive; then sleeps
 *   helper call LIB EXPORT ARG
 *                             plays the installer: loads LIB, calls EXPORT
 *                             with ARG on a stack holding a marker below it,
 *                             prints "result=R depth=D marker=M" and exits 0
 */
#include "installer_host.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int echoThenSleep(void)
{
    char c;
    while (read(STDIN_FILENO, &c, 1) == 1)
        if (write(STDOUT_FILENO, &c, 1) != 1)
            break;
    for (;;)
        pause();
    return 0; // not reached
}

static int callExport(const char* library, const char* name, const char* argument)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    // ISO C has no cast from an object pointer to a function pointer; POSIX lets dlsym's bytes be one.
    PluginFunction function;
    void* symbol = dlsym(handle, name);
    memcpy(&function, &symbol, sizeof function);
    if (!function) {
        fprintf(stderr, "no export %s\n", name);
        return 2;
    }
    enum
    {
        StringSize = 1024
    };
    HostEntry* top = NULL;
    hostPush(&top, StringSize, "marker");
    hostPush(&top, StringSize, argument);
    function(NULL, StringSize, NULL, &top, NULL);
    char result[StringSize], marker[StringSize] = "";
    if (!hostPop(&top, result, sizeof result))
        result[0] = '\0';
    int depth = hostDepth(top);
    if (top)
        hostPop(&top, marker, sizeof marker);
    hostClear(&top);
    printf("result=%s depth=%d marker=%s\n", result, depth, marker);
    fflush(stdout);
    dlclose(handle);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 5 && strcmp(argv[1], "call") == 0)
        return callExport(argv[2], argv[3], argv[4]);
    if (argc == 1)
        return echoThenSleep();
    fprintf(stderr, "usage: %s [call LIB EXPORT ARG]\n", argv[0]);
    return 2;
}
