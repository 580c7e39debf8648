/*
 * The Win32 and installer-runtime names taskwarden is written against.
 *
 * On Windows this header only pulls in the system headers, and the exports
 * sit on the real functions. Elsewhere it declares a small stand-in of our
 * own (win32compat_posix.c) with the same names, types and failure
 * conventions, implemented over /proc, signals and the C locale functions.
 * Only what the exports call is provided, and only as far as they use it.
 */
#ifndef TASKWARDEN_WIN32COMPAT_H
#define TASKWARDEN_WIN32COMPAT_H

#ifdef _WIN32

#include <windows.h>

#include <mbstring.h>
#include <psapi.h>
#include <string.h>
#include <tlhelp32.h>

#else

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int BOOL;
typedef unsigned long DWORD;
typedef unsigned int UINT;
typedef long LONG;
typedef void* HANDLE;
typedef void* HWND;
typedef void* HMODULE;
typedef HANDLE HGLOBAL;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void (*FARPROC)(void);
typedef size_t SIZE_T;

#define TRUE 1
#define FALSE 0
#define MAX_PATH 260
#define WINAPI
#define INVALID_HANDLE_VALUE ((HANDLE)(long)-1)

#define ERROR_SUCCESS 0UL
#define ERROR_FILE_NOT_FOUND 2UL
#define ERROR_ACCESS_DENIED 5UL
#define ERROR_INVALID_HANDLE 6UL
#define ERROR_NOT_ENOUGH_MEMORY 8UL
#define ERROR_INVALID_PARAMETER 87UL
#define ERROR_INSUFFICIENT_BUFFER 122UL
#define ERROR_MOD_NOT_FOUND 126UL
#define ERROR_PROC_NOT_FOUND 127UL
#define ERROR_NO_MORE_FILES 18UL
#define ERROR_NO_SUCH_PRIVILEGE 1313UL

DWORD GetLastError(void);
void SetLastError(DWORD code);

/* Installer runtime memory: fixed, zero-filled blocks on the C heap, so an
 * installer using calloc/free and this plug-in free each other's blocks. */
#define GMEM_FIXED 0x0000u
#define GMEM_ZEROINIT 0x0040u
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalFree(HGLOBAL block);

/* ANSI string helpers, in the current C locale (LC_CTYPE). */
int lstrcmpiA(LPCSTR a, LPCSTR b);
LPSTR lstrcpynA(LPSTR dest, LPCSTR src, int max);
int _stricmp(const char* a, const char* b);
int _mbsicmp(const unsigned char* a, const unsigned char* b);
unsigned char* _mbsstr(const unsigned char* haystack, const unsigned char* needle);
LPSTR CharLowerA(LPSTR text);

/* Processes. */
DWORD GetCurrentProcessId(void);
HANDLE GetCurrentProcess(void);
BOOL CloseHandle(HANDLE handle);

#define SYNCHRONIZE 0x00100000UL
#define PROCESS_TERMINATE 0x0001UL
#define PROCESS_VM_READ 0x0010UL
#define PROCESS_QUERY_INFORMATION 0x0400UL
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD pid);
BOOL TerminateProcess(HANDLE process, UINT exitCode);

#define TH32CS_SNAPPROCESS 0x00000002UL
typedef struct tagPROCESSENTRY32
{
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    DWORD th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    char szExeFile[MAX_PATH];
} PROCESSENTRY32;
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD pid);
BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry);

DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR name, DWORD size);
DWORD GetProcessImageFileNameA(HANDLE process, LPSTR name, DWORD size);
DWORD QueryDosDeviceA(LPCSTR device, LPSTR target, DWORD size);
HMODULE GetModuleHandleA(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

/* Token privileges. */
#define TOKEN_ADJUST_PRIVILEGES 0x0020UL
#define TOKEN_QUERY 0x0008UL
#define SE_PRIVILEGE_ENABLED 0x00000002UL
#define SE_DEBUG_NAME "SeDebugPrivilege"
typedef struct _LUID
{
    DWORD LowPart;
    LONG HighPart;
} LUID;
typedef struct _LUID_AND_ATTRIBUTES
{
    LUID Luid;
    DWORD Attributes;
} LUID_AND_ATTRIBUTES;
typedef struct _TOKEN_PRIVILEGES
{
    DWORD PrivilegeCount;
    LUID_AND_ATTRIBUTES Privileges[1];
} TOKEN_PRIVILEGES;
BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);
BOOL LookupPrivilegeValueA(LPCSTR system, LPCSTR name, LUID* luid);
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* state, DWORD length,
                           TOKEN_PRIVILEGES* previous, DWORD* returnLength);

#ifdef __cplusplus
}
#endif

#endif /* _WIN32 */

#endif
