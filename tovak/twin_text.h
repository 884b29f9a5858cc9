// Copying texts into the library's fixed buffers: at most size - 1 bytes, and
// a UTF-8 character is never cut in two.
#pragma once

#include <cstddef>

void twin_copy_text(char* dst, size_t size, const char* src);

// The number of characters of a UTF-8 text (continuation bytes not counted).
size_t twin_text_chars(const char* text);
