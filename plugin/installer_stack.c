#include "installer_stack.h"

#include "win32compat.h"

#include <string.h>

enum TwPopResult twPopArgument(tw_stack_t** stacktop, int stringSize, char* buffer, size_t size)
{
    if (size)
        buffer[0] = '\0';
    if (!stacktop || !*stacktop)
        return TwPopEmpty;
    tw_stack_t* top = *stacktop;
    /* The installer keeps each text within its string size; never look
     * further than that or than the buffer can take. */
    size_t limit = size;
    if (stringSize > 0 && (size_t)stringSize < limit)
        limit = (size_t)stringSize;
    size_t length = 0;
    while (length < limit && top->text[length])
        ++length;
    enum TwPopResult result = TwPopTooLong;
    if (length < size && length < limit) {
        memcpy(buffer, top->text, length + 1);
        result = TwPopOk;
    }
    *stacktop = top->next;
    GlobalFree(top);
    return result;
}

void twPushResult(tw_stack_t** stacktop, int stringSize, const char* text)
{
    if (!stacktop)
        return;
    int textSize = stringSize > 0 ? stringSize : 1;
    tw_stack_t* entry = (tw_stack_t*)GlobalAlloc(GPTR, sizeof(tw_stack_t) + (size_t)textSize);
    if (!entry)
        return;
    lstrcpynA(entry->text, text, textSize);
    entry->next = *stacktop;
    *stacktop = entry;
}
