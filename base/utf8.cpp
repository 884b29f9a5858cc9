// UTF-8-safe bounded copies into fixed buffers.
#include "base/utf8.h"

#include <cstring>

void utf8_copy_text(char* dst, size_t size, const char* src)
{
    if (!dst || size == 0)
        return;
    if (!src) {
        dst[0] = 0;
        return;
    }
    size_t n = strnlen(src, size);
    if (n >= size) {
        n = size - 1;
        // Step back over continuation bytes so the last character stays whole.
        size_t k = n;
        while (k > 0 && (static_cast<unsigned char>(src[k]) & 0xC0) == 0x80)
            --k;
        n = k;
    }
    memcpy(dst, src, n);
    dst[n] = 0;
}

size_t utf8_text_chars(const char* text)
{
    size_t n = 0;
    for (const char* p = text ? text : ""; *p; ++p)
        n += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    return n;
}
