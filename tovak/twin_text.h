// Copying texts into the library's fixed buffers: at most size - 1 bytes,
// and a UTF-8 character is never cut in two (the copies live in base, which
// the object model uses too).
#pragma once

#include <cstddef>

#include "base/utf8.h"

inline void twin_copy_text(char* dst, size_t size, const char* src) { utf8_copy_text(dst, size, src); }

// The number of characters of a UTF-8 text (continuation bytes not counted).
inline size_t twin_text_chars(const char* text) { return utf8_text_chars(text); }
