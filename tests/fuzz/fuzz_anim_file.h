// The animation readers of the libFuzzer harnesses: the whole-file reader
// that keeps every record in memory and plays it by seeking, and the stream
// reader that decodes one frame after the other.
#pragma once

#include <cstdint>
#include <vector>

#include "base/list.h"
#include "fuzz_file.h"
#include "pictures/anim.h"

// What the programs set up before they read an animation: the node pool
// of the record lists (the whole-file reader answers "Kein Speicher"
// without it).
inline void fuzz_anim_setup()
{
    static const bool ready = list_pool_init() != 0;
    (void)ready;
}

// Probes the file, reads it whole and seeks to every frame, backwards once
// at the end so that the records are applied from the start again.
inline void fuzz_anim_whole(const char* name)
{
    char message[ANIM_MESSAGE_SIZE] = {};
    int w = 0, h = 0, colours = 0, frames = 0, type = 0;
    anim_probe_file(name, &w, &h, &colours, &frames, &type, message);
    Animation* anim = anim_read_file(name, nullptr, message);
    if (!anim)
        return;
    int error = 0;
    for (int i = 0; i < anim->frame_count; i++)
        if (!anim_seek_frame(anim, i, &error))
            break;
    if (anim->frame_count > 1)
        anim_seek_frame(anim, 0, &error);
    anim_free(anim, 0, message);
}

// Opens the file as a stream and decodes every frame (numbered from 0)
// until the reader reports the end or a fault.
inline void fuzz_anim_stream(const char* name)
{
    char message[ANIM_MESSAGE_SIZE] = {};
    int w = 0, h = 0, colours = 0, type = 0;
    if (!anim_stream_open(name, &h, &w, &colours, &type, message))
        return;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h)), palette(3 * 256);
    while (anim_stream_next(pixels.data(), palette.data(), message) >= 0) {
    }
    anim_stream_close();
}
