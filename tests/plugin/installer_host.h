/*
 * The installer's side of the plug-in interface, as the tests play it: its
 * stack entries (next pointer, then the text in string_size bytes) on the C
 * heap, pushed and popped the way the installer does, and the five entry
 * points looked up in the loaded library.
 */
#ifndef TASKWARDEN_TESTS_INSTALLER_HOST_H
#define TASKWARDEN_TESTS_INSTALLER_HOST_H

#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

typedef struct HostEntry
{
    struct HostEntry* next;
    char text[1];
} HostEntry;

typedef void (*PluginFunction)(void* hwndParent, int string_size, char* variables, HostEntry** stacktop,
                               void* extra);

static inline void hostPush(HostEntry** top, int stringSize, const char* text)
{
    HostEntry* entry = (HostEntry*)calloc(1, sizeof(HostEntry) + (size_t)stringSize);
    strncpy(entry->text, text, (size_t)stringSize - 1);
    entry->next = *top;
    *top = entry;
}

/* Copies the top text into out (size bytes) and frees the entry; 0 when empty. */
static inline int hostPop(HostEntry** top, char* out, size_t size)
{
    if (!*top)
        return 0;
    HostEntry* entry = *top;
    strncpy(out, entry->text, size - 1);
    out[size - 1] = '\0';
    *top = entry->next;
    free(entry);
    return 1;
}

static inline void hostClear(HostEntry** top)
{
    char scratch[8];
    while (hostPop(top, scratch, sizeof scratch))
        ;
}

static inline int hostDepth(const HostEntry* top)
{
    int depth = 0;
    for (; top; top = top->next)
        ++depth;
    return depth;
}

#endif
