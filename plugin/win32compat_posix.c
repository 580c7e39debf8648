/*
 * The stand-in for the Win32 process functions and the installer runtime on
 * systems without them. Processes come from /proc, termination is SIGKILL
 * through a pidfd (so a handle keeps naming the process it was opened on),
 * strings follow the C locale functions of the current LC_CTYPE.
 */
#ifndef _WIN32

#define _GNU_SOURCE
#include "win32compat.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <wchar.h>

/* ---- last error ---- */

static _Thread_local DWORD g_lastError;

DWORD GetLastError(void)
{
    return g_lastError;
}

void SetLastError(DWORD code)
{
    g_lastError = code;
}

/* ---- installer runtime memory ---- */

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    void* block = (flags & GMEM_ZEROINIT) ? calloc(1, bytes ? bytes : 1) : malloc(bytes ? bytes : 1);
    if (!block)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    free(block);
    return NULL;
}

/* ---- ANSI strings in the current locale ---- */

/* Length in bytes of the character starting at text (at least 1 for a
 * non-empty text, so invalid or cut sequences are walked byte by byte). */
static size_t charLength(const unsigned char* text)
{
    mbstate_t state;
    memset(&state, 0, sizeof state);
    size_t n = mbrlen((const char*)text, MB_CUR_MAX, &state);
    if (n == (size_t)-1 || n == (size_t)-2 || n == 0)
        return 1;
    return n;
}

static int foldByte(unsigned char c)
{
    return tolower(c);
}

int _mbsicmp(const unsigned char* a, const unsigned char* b)
{
    for (;;) {
        if (!*a || !*b)
            return (int)*a - (int)*b;
        size_t la = charLength(a), lb = charLength(b);
        if (la == 1 && lb == 1) {
            int d = foldByte(*a) - foldByte(*b);
            if (d)
                return d;
        } else {
            /* A character of several bytes is compared as it stands. */
            if (la != lb)
                return la < lb ? -1 : 1;
            int d = memcmp(a, b, la);
            if (d)
                return d;
        }
        a += la;
        b += lb;
    }
}

int lstrcmpiA(LPCSTR a, LPCSTR b)
{
    return _mbsicmp((const unsigned char*)(a ? a : ""), (const unsigned char*)(b ? b : ""));
}

int _stricmp(const char* a, const char* b)
{
    const unsigned char* x = (const unsigned char*)a;
    const unsigned char* y = (const unsigned char*)b;
    for (;; ++x, ++y) {
        int d = foldByte(*x) - foldByte(*y);
        if (d || !*x)
            return d;
    }
}

LPSTR lstrcpynA(LPSTR dest, LPCSTR src, int max)
{
    if (!dest || max <= 0)
        return dest;
    int i = 0;
    if (src)
        for (; i < max - 1 && src[i]; ++i)
            dest[i] = src[i];
    dest[i] = '\0';
    return dest;
}

unsigned char* _mbsstr(const unsigned char* haystack, const unsigned char* needle)
{
    size_t n = strlen((const char*)needle);
    if (n == 0)
        return (unsigned char*)haystack;
    /* Only character starts are tried, so a trail byte never begins a match. */
    for (const unsigned char* p = haystack; *p; p += charLength(p))
        if (strncmp((const char*)p, (const char*)needle, n) == 0)
            return (unsigned char*)p;
    return NULL;
}

LPSTR CharLowerA(LPSTR text)
{
    if (!text)
        return text;
    unsigned char* p = (unsigned char*)text;
    while (*p) {
        size_t n = charLength(p);
        if (n == 1)
            *p = (unsigned char)tolower(*p);
        p += n;
    }
    return text;
}

/* ---- handles ---- */

enum
{
    HandleMagic = 0x54574831u
};
enum HandleKind
{
    KindProcess,
    KindSnapshot,
    KindToken
};

typedef struct
{
    unsigned magic;
    enum HandleKind kind;
} HandleHeader;

typedef struct
{
    HandleHeader header;
    pid_t pid;
    int pidfd;
    DWORD access;
} ProcessHandle;

typedef struct
{
    DWORD pid;
    DWORD parent;
    char name[MAX_PATH];
} SnapshotEntry;

typedef struct
{
    HandleHeader header;
    SnapshotEntry* entries;
    size_t count;
    size_t next;
} SnapshotHandle;

typedef struct
{
    HandleHeader header;
} TokenHandle;

static HandleHeader* headerOf(HANDLE handle, enum HandleKind kind)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return NULL;
    HandleHeader* header = (HandleHeader*)handle;
    if (header->magic != HandleMagic || header->kind != kind)
        return NULL;
    return header;
}

DWORD GetCurrentProcessId(void)
{
    return (DWORD)getpid();
}

HANDLE GetCurrentProcess(void)
{
    /* The pseudo handle of the calling process, as on Windows. */
    return (HANDLE)(intptr_t)-1;
}

BOOL CloseHandle(HANDLE handle)
{
    if (handle == GetCurrentProcess())
        return TRUE;
    if (!handle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    HandleHeader* header = (HandleHeader*)handle;
    if (header->magic != HandleMagic) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (header->kind == KindProcess) {
        ProcessHandle* process = (ProcessHandle*)handle;
        if (process->pidfd >= 0)
            close(process->pidfd);
    } else if (header->kind == KindSnapshot) {
        free(((SnapshotHandle*)handle)->entries);
    }
    header->magic = 0;
    free(handle);
    return TRUE;
}

/* ---- processes ---- */

static int pidfdOpen(pid_t pid)
{
#ifdef SYS_pidfd_open
    return (int)syscall(SYS_pidfd_open, pid, 0);
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

static int sendSignal(const ProcessHandle* process, int sig)
{
#ifdef SYS_pidfd_send_signal
    if (process->pidfd >= 0)
        return (int)syscall(SYS_pidfd_send_signal, process->pidfd, sig, NULL, 0);
#endif
    return kill(process->pid, sig);
}

/* True while the process the handle was opened on has not been reaped, so its
 * identifier still names it and /proc/<pid> describes it. */
static int stillThere(const ProcessHandle* process)
{
    return sendSignal(process, 0) == 0 || errno == EPERM;
}

HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD pid)
{
    (void)inherit;
    if (pid == 0 || pid > (DWORD)INT_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    ProcessHandle* process = (ProcessHandle*)calloc(1, sizeof *process);
    if (!process) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    process->header.magic = HandleMagic;
    process->header.kind = KindProcess;
    process->pid = (pid_t)pid;
    process->access = access;
    process->pidfd = pidfdOpen(process->pid);
    if (process->pidfd < 0 && errno != ENOSYS) {
        SetLastError(ERROR_INVALID_PARAMETER); /* no such process */
        free(process);
        return NULL;
    }
    if (process->pidfd < 0 && !stillThere(process)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        free(process);
        return NULL;
    }
    /* The right to terminate is checked when asked for, as Windows does when
     * it opens the process: signalling needs the same user or CAP_KILL. */
    if ((access & PROCESS_TERMINATE) && sendSignal(process, 0) != 0) {
        SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
        if (process->pidfd >= 0)
            close(process->pidfd);
        free(process);
        return NULL;
    }
    return process;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode)
{
    /* A killed process ends by SIGKILL here; Linux has no way to give it an
     * exit code of our choosing. */
    (void)exitCode;
    ProcessHandle* process = (ProcessHandle*)headerOf(handle, KindProcess);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(process->access & PROCESS_TERMINATE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (sendSignal(process, SIGKILL) != 0) {
        SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

/* The path the process runs from, read from /proc/<pid>/exe. When the file has
 * been deleted or replaced since it was started, the kernel appends
 * " (deleted)"; the process still runs from that path, so the mark is dropped. */
static int readExeLink(pid_t pid, char* path, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/%d/exe", (int)pid);
    ssize_t n = readlink(link, path, size);
    if (n <= 0 || (size_t)n >= size)
        return 0;
    path[n] = '\0';
    static const char deleted[] = " (deleted)";
    size_t mark = sizeof deleted - 1;
    struct stat st;
    if ((size_t)n > mark && strcmp(path + n - mark, deleted) == 0 && lstat(path, &st) != 0)
        path[n - mark] = '\0';
    return 1;
}

static int readSmallFile(const char* file, char* text, size_t size)
{
    int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t n = read(fd, text, size - 1);
    close(fd);
    if (n < 0)
        return -1;
    text[n] = '\0';
    return (int)n;
}

/* Copies as much of text as fits, always terminated. */
static void copyCut(char* dest, size_t size, const char* text)
{
    size_t length = strlen(text);
    if (length > size - 1)
        length = size - 1;
    memcpy(dest, text, length);
    dest[length] = '\0';
}

static const char* baseName(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

/* The executable's file name, like szExeFile on Windows: the last part of the
 * path the process runs from, not the kernel's task name (cut to 15 bytes).
 * When that link cannot be read (a kernel thread, a zombie, a process of
 * another user), the name is the program name of its command line when the
 * task name agrees with it, else the task name. */
static void exeNameOf(pid_t pid, char* name, size_t size)
{
    char path[PATH_MAX + 16];
    name[0] = '\0';
    if (readExeLink(pid, path, sizeof path)) {
        copyCut(name, size, baseName(path));
        return;
    }
    char file[64], comm[64];
    snprintf(file, sizeof file, "/proc/%d/comm", (int)pid);
    if (readSmallFile(file, comm, sizeof comm) < 0)
        return;
    comm[strcspn(comm, "\n")] = '\0';
    char cmdline[PATH_MAX + 1];
    snprintf(file, sizeof file, "/proc/%d/cmdline", (int)pid);
    if (readSmallFile(file, cmdline, sizeof cmdline) > 0) {
        const char* program = baseName(cmdline); /* argv[0] ends at its NUL */
        if (comm[0] && strncmp(program, comm, strlen(comm)) == 0) {
            copyCut(name, size, program);
            return;
        }
    }
    copyCut(name, size, comm);
}

/* The parent and the state letter from /proc/<pid>/stat; 0 when it cannot be
 * read (the process is gone). */
static int statOf(pid_t pid, DWORD* parent, char* state)
{
    char file[64], stat[512];
    snprintf(file, sizeof file, "/proc/%d/stat", (int)pid);
    if (readSmallFile(file, stat, sizeof stat) <= 0)
        return 0;
    /* "pid (comm) state ppid ...": the task name may itself hold ") ". */
    const char* close = strrchr(stat, ')');
    int ppid = 0;
    char letter = '?';
    if (!close || sscanf(close + 1, " %c %d", &letter, &ppid) < 1)
        return 0;
    *parent = ppid > 0 ? (DWORD)ppid : 0;
    *state = letter;
    return 1;
}

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD pid)
{
    (void)pid;
    if (!(flags & TH32CS_SNAPPROCESS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = opendir("/proc");
    if (!dir) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    SnapshotHandle* snapshot = (SnapshotHandle*)calloc(1, sizeof *snapshot);
    if (!snapshot) {
        closedir(dir);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    snapshot->header.magic = HandleMagic;
    snapshot->header.kind = KindSnapshot;
    size_t capacity = 0;
    struct dirent* item;
    while ((item = readdir(dir)) != NULL) {
        char* end;
        long value = strtol(item->d_name, &end, 10);
        if (*end || end == item->d_name || value <= 0 || value > INT_MAX)
            continue;
        if (snapshot->count == capacity) {
            size_t grown = capacity ? capacity * 2 : 256;
            SnapshotEntry* entries = (SnapshotEntry*)realloc(snapshot->entries, grown * sizeof *entries);
            if (!entries) {
                closedir(dir);
                CloseHandle(snapshot);
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return INVALID_HANDLE_VALUE;
            }
            snapshot->entries = entries;
            capacity = grown;
        }
        /* A process that has exited but is not reaped yet (a zombie) runs no
         * more: an installer waiting until none is found must not wait for it. */
        DWORD parent = 0;
        char state = '?';
        if (!statOf((pid_t)value, &parent, &state) || state == 'Z' || state == 'X')
            continue;
        SnapshotEntry* entry = &snapshot->entries[snapshot->count++];
        entry->pid = (DWORD)value;
        entry->parent = parent;
        exeNameOf((pid_t)value, entry->name, sizeof entry->name);
    }
    closedir(dir);
    return snapshot;
}

static BOOL snapshotEntry(HANDLE handle, PROCESSENTRY32* entry, int first)
{
    SnapshotHandle* snapshot = (SnapshotHandle*)headerOf(handle, KindSnapshot);
    if (!snapshot) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!entry || entry->dwSize < sizeof *entry) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (first)
        snapshot->next = 0;
    if (snapshot->next >= snapshot->count) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const SnapshotEntry* item = &snapshot->entries[snapshot->next++];
    DWORD size = entry->dwSize;
    memset(entry, 0, sizeof *entry);
    entry->dwSize = size;
    entry->cntUsage = 1;
    entry->th32ProcessID = item->pid;
    entry->th32ParentProcessID = item->parent;
    entry->cntThreads = 1;
    memcpy(entry->szExeFile, item->name, sizeof entry->szExeFile);
    return TRUE;
}

BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry)
{
    return snapshotEntry(snapshot, entry, 1);
}

BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry)
{
    return snapshotEntry(snapshot, entry, 0);
}

/* Copies text into name the way the Win32 name queries do: cut to size - 1
 * bytes and terminated, returning the bytes copied. */
static DWORD copyName(const char* text, LPSTR name, DWORD size)
{
    size_t length = strlen(text);
    if (length >= size) {
        memcpy(name, text, size - 1);
        name[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size - 1;
    }
    memcpy(name, text, length + 1);
    return (DWORD)length;
}

static DWORD imagePathOf(HANDLE handle, LPSTR name, DWORD size)
{
    ProcessHandle* process = (ProcessHandle*)headerOf(handle, KindProcess);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!name || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    char path[PATH_MAX + 16];
    /* Checked after the read: had the process been reaped meanwhile, its
     * identifier could already name another one. */
    if (!readExeLink(process->pid, path, sizeof path) || !stillThere(process)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return copyName(path, name, size);
}

DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR name, DWORD size)
{
    if (module) {
        /* Only the main module is known here. */
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return imagePathOf(process, name, size);
}

DWORD GetProcessImageFileNameA(HANDLE process, LPSTR name, DWORD size)
{
    /* One file namespace: the device form of a path is the path itself. */
    return imagePathOf(process, name, size);
}

DWORD QueryDosDeviceA(LPCSTR device, LPSTR target, DWORD size)
{
    /* There are no drive letters to map to devices. */
    (void)device;
    (void)target;
    (void)size;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}

static const char g_psapiModule[] = "psapi.dll";

HMODULE GetModuleHandleA(LPCSTR name)
{
    /* The process functions of this layer play the part of the loaded psapi. */
    if (name && _stricmp(name, g_psapiModule) == 0)
        return (HMODULE)g_psapiModule;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return NULL;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (module == (HMODULE)g_psapiModule && name && strcmp(name, "GetProcessImageFileNameA") == 0)
        return (FARPROC)GetProcessImageFileNameA;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return NULL;
}

/* ---- token privileges ---- */

BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token)
{
    (void)access;
    if (!token || process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    TokenHandle* handle = (TokenHandle*)calloc(1, sizeof *handle);
    if (!handle) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    handle->header.magic = HandleMagic;
    handle->header.kind = KindToken;
    *token = handle;
    return TRUE;
}

BOOL LookupPrivilegeValueA(LPCSTR system, LPCSTR name, LUID* luid)
{
    (void)system;
    if (!name || !luid || _stricmp(name, SE_DEBUG_NAME) != 0) {
        SetLastError(ERROR_NO_SUCH_PRIVILEGE);
        return FALSE;
    }
    luid->LowPart = 20; /* the value Windows gives SeDebugPrivilege */
    luid->HighPart = 0;
    return TRUE;
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* state, DWORD length,
                           TOKEN_PRIVILEGES* previous, DWORD* returnLength)
{
    (void)disableAll;
    (void)length;
    (void)previous;
    (void)returnLength;
    if (!headerOf(token, KindToken) || !state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    /* What a process may signal or inspect follows from its user and its
     * capabilities; there is nothing to switch on at run time. */
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

#endif /* !_WIN32 */
