/*
 * The installer's string stack as its plug-ins see it: each entry is a
 * pointer to the next one followed by its NUL-terminated text, allocated
 * with GlobalAlloc(GPTR, ...) and freed with GlobalFree by whoever pops it.
 */
#ifndef TASKWARDEN_INSTALLER_STACK_H
#define TASKWARDEN_INSTALLER_STACK_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tw_stack_t
{
    struct tw_stack_t* next;
    char text[1]; /* the installer allocates string_size bytes of text */
} tw_stack_t;

/* Opaque to the plug-in: it never reads the installer's extra parameters. */
typedef struct tw_extra_parameters tw_extra_parameters;

enum TwPopResult
{
    TwPopOk,      /* the argument is in the buffer */
    TwPopEmpty,   /* no entry to pop */
    TwPopTooLong, /* the entry was popped, but its text does not fit the buffer */
};

/* Unlinks and frees the top entry and copies its text into buffer (size
 * bytes, NUL-terminated). A text that does not fit is reported, and the
 * buffer then holds an empty text: nothing is read or written beyond the
 * entry's terminator or the buffer. */
enum TwPopResult twPopArgument(tw_stack_t** stacktop, int stringSize, char* buffer, size_t size);

/* Links a new zero-filled entry holding text (cut to stringSize - 1 bytes)
 * on top of the stack. */
void twPushResult(tw_stack_t** stacktop, int stringSize, const char* text);

#ifdef __cplusplus
}
#endif

#endif
