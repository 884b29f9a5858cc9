// Copying texts into fixed buffers: at most size - 1 bytes, and a UTF-8
// character is never cut in two. The window library (as twin_copy_text)
// and the object model both fill their fixed name fields with these.
#pragma once

#include <cstddef>

void utf8_copy_text(char* dst, size_t size, const char* src);

// The number of characters of a UTF-8 text (continuation bytes not counted).
size_t utf8_text_chars(const char* text);
