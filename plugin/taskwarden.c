#include "taskwarden.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

/* Argument buffers: executable names, and full paths or directories. */
enum
{
    NameArgumentSize = 256,
    PathArgumentSize = 1024
};
/* A main module name may be as long as a path argument; one byte more means a
 * name cut to fit can never equal an argument that fits. */
enum
{
    ModuleNameSize = PathArgumentSize + 1
};
enum
{
    DeviceNameSize = 260,
    ImageNameSize = 520
};
/* A directory argument followed by an executable name. */
enum
{
    CandidateSize = PathArgumentSize + MAX_PATH
};

static void enableDebugPrivilege(void)
{
    HANDLE token = NULL;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return;
    TOKEN_PRIVILEGES privileges;
    memset(&privileges, 0, sizeof privileges);
    if (LookupPrivilegeValueA(NULL, SE_DEBUG_NAME, &privileges.Privileges[0].Luid)) {
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, NULL, NULL);
    }
    CloseHandle(token);
}

/* Windows file names ignore case. On Linux a name is its bytes: /x/Bin/p and
 * /x/bin/p are two files, so paths compare exactly there (a search by process
 * name alone keeps its case-insensitive rule on both). */
#ifdef _WIN32
enum
{
    PathsIgnoreCase = 1
};
#else
enum
{
    PathsIgnoreCase = 0
};
#endif

/* Trims C-locale white space at both ends and, where paths ignore case,
 * lower-cases, in place. */
static void preparePath(char* text)
{
    size_t start = 0, end = strlen(text);
    while (start < end && isspace((unsigned char)text[start]))
        ++start;
    while (end > start && isspace((unsigned char)text[end - 1]))
        --end;
    memmove(text, text + start, end - start);
    text[end - start] = '\0';
    if (PathsIgnoreCase)
        CharLowerA(text);
}

static int samePath(const char* a, const char* b)
{
    if (PathsIgnoreCase)
        return _mbsicmp((const unsigned char*)a, (const unsigned char*)b) == 0;
    return strcmp(a, b) == 0;
}

static void executableName(const PROCESSENTRY32* entry, char name[MAX_PATH])
{
    memcpy(name, entry->szExeFile, MAX_PATH);
    name[MAX_PATH - 1] = '\0';
    preparePath(name); /* a part of the paths it is compared with */
}

/* Visits every process of a fresh snapshot until visit returns non-zero.
 * Returns 0 when no snapshot or no first entry could be had. */
typedef int (*ProcessVisitor)(const PROCESSENTRY32* entry, const char* name, void* context);

static int walkProcesses(ProcessVisitor visit, void* context)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32 entry;
    memset(&entry, 0, sizeof entry);
    entry.dwSize = sizeof entry;
    int walked = Process32First(snapshot, &entry);
    for (BOOL more = walked; more; more = Process32Next(snapshot, &entry)) {
        char name[MAX_PATH];
        executableName(&entry, name);
        if (visit(&entry, name, context))
            break;
    }
    CloseHandle(snapshot);
    return walked;
}

/* The terminating exports pass over the process that called them: stopping
 * the installer itself would leave a half-written installation behind. */
static int isCaller(const PROCESSENTRY32* entry)
{
    return entry->th32ProcessID == GetCurrentProcessId();
}

/* Whether the process's image, in device form, is the path with its drive
 * replaced by the drive's device name. */
static BOOL matchImagePathByDevice(const char* path, HANDLE process)
{
    if (!process || !path || strlen(path) <= 2)
        return FALSE;
    char drive[3] = {path[0], ':', '\0'};
    char device[DeviceNameSize];
    memset(device, 0, sizeof device);
    if (!QueryDosDeviceA(drive, device, sizeof device))
        return FALSE;
    device[sizeof device - 1] = '\0';
    char candidate[DeviceNameSize + CandidateSize];
    snprintf(candidate, sizeof candidate, "%s%s", device, path + 2);

    HMODULE psapi = GetModuleHandleA("Psapi.dll");
    if (!psapi)
        return FALSE;
    typedef DWORD(WINAPI * ImageFileNameFunction)(HANDLE, LPSTR, DWORD);
    ImageFileNameFunction imageFileName =
        (ImageFileNameFunction)(void (*)(void))GetProcAddress(psapi, "GetProcessImageFileNameA");
    if (!imageFileName)
        return FALSE;
    char image[ImageNameSize];
    memset(image, 0, sizeof image);
    DWORD length = imageFileName(process, image, sizeof image);
    /* A name that filled the buffer may have been cut: it names nothing. */
    if (length == 0 || length >= sizeof image - 1)
        return FALSE;
    return _stricmp(image, candidate) == 0;
}

static const DWORD PathQueryRights =
    PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE;

/* Opens the process, terminates it when it runs from path (prepared by
 * preparePath) and tells whether it did. */
static int terminateIfRunningFrom(DWORD pid, const char* path)
{
    HANDLE process = OpenProcess(PathQueryRights, FALSE, pid);
    if (!process)
        return 0;
    char module[ModuleNameSize];
    memset(module, 0, sizeof module);
    BOOL matches;
    if (GetModuleFileNameExA(process, NULL, module, sizeof module) && module[0])
        matches = samePath(path, module);
    else
        matches = matchImagePathByDevice(path, process);
    if (matches)
        TerminateProcess(process, 0);
    CloseHandle(process);
    return matches;
}

/* ---- searches ---- */

typedef struct
{
    const char* argument;
    int found;
} Search;

static int killByName(const PROCESSENTRY32* entry, const char* name, void* context)
{
    Search* search = (Search*)context;
    if (isCaller(entry) || !name[0] || lstrcmpiA(name, search->argument) != 0)
        return 0;
    /* A name match counts even when the process cannot be opened. */
    search->found = 1;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry->th32ProcessID);
    if (process) {
        TerminateProcess(process, 0);
        CloseHandle(process);
    }
    return 0;
}

static int findByName(const PROCESSENTRY32* entry, const char* name, void* context)
{
    (void)entry;
    Search* search = (Search*)context;
    if (!name[0] || lstrcmpiA(name, search->argument) != 0)
        return 0;
    search->found = 1;
    return 1;
}

static int nameOccursIn(const char* name, const char* path)
{
    return name[0] && _mbsstr((const unsigned char*)path, (const unsigned char*)name) != NULL;
}

static int killByFullName(const PROCESSENTRY32* entry, const char* name, void* context)
{
    Search* search = (Search*)context;
    if (!isCaller(entry) && nameOccursIn(name, search->argument) &&
        terminateIfRunningFrom(entry->th32ProcessID, search->argument))
        search->found = 1;
    return 0;
}

static int findByFullName(const PROCESSENTRY32* entry, const char* name, void* context)
{
    Search* search = (Search*)context;
    if (!nameOccursIn(name, search->argument))
        return 0;
    HANDLE process = OpenProcess(PathQueryRights, FALSE, entry->th32ProcessID);
    if (!process)
        return 0;
    char module[ModuleNameSize];
    memset(module, 0, sizeof module);
    GetModuleFileNameExA(process, NULL, module, sizeof module);
    CloseHandle(process);
    if (!samePath(search->argument, module))
        return 0;
    search->found = 1;
    return 1;
}

static int killByDirectory(const PROCESSENTRY32* entry, const char* name, void* context)
{
    Search* search = (Search*)context;
    if (isCaller(entry) || !name[0])
        return 0;
    /* No separator is added: only executables directly in the directory, and
     * only when it was given with its trailing separator, make a real path. */
    char candidate[CandidateSize];
    snprintf(candidate, sizeof candidate, "%s%s", search->argument, name);
    preparePath(candidate);
    if (terminateIfRunningFrom(entry->th32ProcessID, candidate))
        search->found = 1;
    return 0;
}

/* ---- the frame every export shares ---- */

enum Preparation
{
    UseAsGiven,
    AsPath
};

static void runExport(int stringSize, tw_stack_t** stacktop, int withPrivilege, size_t argumentSize,
                      enum Preparation preparation, ProcessVisitor visit)
{
    /* Without a stack there is neither an argument nor a place for a result. */
    if (!stacktop)
        return;
    if (withPrivilege)
        enableDebugPrivilege();
    char argument[PathArgumentSize];
    memset(argument, 0, sizeof argument);
    Search search = {argument, 0};
    /* An argument that does not fit is refused rather than cut: a cut name
     * or path could name a process the installer never meant. */
    if (twPopArgument(stacktop, stringSize, argument, argumentSize) == TwPopOk) {
        if (preparation == AsPath)
            preparePath(argument);
        if (argument[0] || preparation == UseAsGiven)
            walkProcesses(visit, &search);
    }
    twPushResult(stacktop, stringSize, search.found ? "1" : "0");
}

#define TASKWARDEN_UNUSED_ARGS                                                                               \
    (void)hwndParent;                                                                                        \
    (void)variables;                                                                                         \
    (void)extra

TASKWARDEN_EXPORT void TASKWARDEN_CALL KillProcess(TASKWARDEN_PLUGIN_ARGS)
{
    TASKWARDEN_UNUSED_ARGS;
    runExport(string_size, stacktop, 1, NameArgumentSize, UseAsGiven, killByName);
}

TASKWARDEN_EXPORT void TASKWARDEN_CALL FindProcess(TASKWARDEN_PLUGIN_ARGS)
{
    TASKWARDEN_UNUSED_ARGS;
    runExport(string_size, stacktop, 0, NameArgumentSize, UseAsGiven, findByName);
}

TASKWARDEN_EXPORT void TASKWARDEN_CALL KillProcessByFullName(TASKWARDEN_PLUGIN_ARGS)
{
    TASKWARDEN_UNUSED_ARGS;
    runExport(string_size, stacktop, 1, NameArgumentSize, AsPath, killByFullName);
}

TASKWARDEN_EXPORT void TASKWARDEN_CALL FindProcessByFullName(TASKWARDEN_PLUGIN_ARGS)
{
    TASKWARDEN_UNUSED_ARGS;
    runExport(string_size, stacktop, 1, PathArgumentSize, AsPath, findByFullName);
}

TASKWARDEN_EXPORT void TASKWARDEN_CALL KillProcessByPath(TASKWARDEN_PLUGIN_ARGS)
{
    TASKWARDEN_UNUSED_ARGS;
    runExport(string_size, stacktop, 1, PathArgumentSize, AsPath, killByDirectory);
}
