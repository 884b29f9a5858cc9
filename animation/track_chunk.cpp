// The TRACK chunk of the scene file: "TRAC", a u32 length, the name, the
// key count, flags, segment count, constant, the keys and the segments.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "animation/track.h"
#include "base/bfile.h"
#include "base/list.h"
#include "base/scene_ids.h"

int trk_write_chunk(const Track* t, FILE* f)
{
    if (!t || !f)
        return 0;
    size_t len = strnlen(t->name, TRK_NAME_LEN - 1);
    uint32_t k = static_cast<uint32_t>(t->key_count);
    uint32_t s = static_cast<uint32_t>(t->segment_count);
    uint64_t length = len + 18 + 8ull * k + 8ull * s;
    if (length > 0xFFFFFFFFull)
        return 0;
    if (file_write(SCN_CHUNK_TRAC, 1, 4, f) != 4 || !file_write_be32(f, static_cast<uint32_t>(length)) ||
        !file_write_be16(f, static_cast<uint16_t>(len)) || (len && file_write(t->name, 1, len, f) != len) ||
        !file_write_be32(f, k) || !file_write_be32(f, t->flags) || !file_write_be32(f, s) ||
        !file_write_be_float(f, t->constant))
        return 0;
    for (uint32_t i = 0; i < k; i++)
        if (!file_write_be_float(f, t->values[i]) || !file_write_be_float(f, t->times[i]))
            return 0;
    uint32_t written = 0;
    for (ListNode* n = t->segments; n && written < s; n = n->next, written++) {
        auto* seg = reinterpret_cast<TrackSegment*>(n->data);
        if (!file_write_be32(f, static_cast<uint32_t>(seg->first)) ||
            !file_write_be32(f, static_cast<uint32_t>(seg->kind)))
            return 0;
    }
    return written == s;
}

Track* trk_read_chunk(FILE* f, int* status)
{
    *status = 2;
    char tag[4];
    uint32_t length = 0;
    uint16_t len = 0;
    if (!f || file_read(tag, 1, 4, f) != 4 || memcmp(tag, SCN_CHUNK_TRAC, 4) != 0 || !file_read_be32(f, &length) ||
        !file_read_be16(f, &len))
        return nullptr;
    std::string name(len, '\0');
    if (len && file_read(name.data(), 1, len, f) != len)
        return nullptr;
    uint32_t k = 0, flags = 0, s = 0;
    float constant = 0;
    // A value or time that is not finite makes the chunk a damaged one.
    if (!file_read_be32(f, &k) || !file_read_be32(f, &flags) || !file_read_be32(f, &s) ||
        !file_read_be_float(f, &constant) || !std::isfinite(constant))
        return nullptr;
    // The counts must fit the chunk's own length.
    if (uint64_t(len) + 18 + 8ull * k + 8ull * s > length)
        return nullptr;
    char buffer[TRK_NAME_LEN];
    size_t keep = strnlen(name.c_str(), std::min<size_t>(len, TRK_NAME_LEN - 1));
    memcpy(buffer, name.data(), keep);
    buffer[keep] = '\0';
    Track* t = trk_new(buffer);
    if (!t) {
        *status = 1;
        return nullptr;
    }
    // Inserting the keys one by one in file order places each after the keys
    // of equal or smaller time: a stable sort by time gives the same track,
    // and the keys are then appended in rising order.
    std::vector<std::pair<float, float>> keys;  // (time, value)
    for (uint32_t i = 0; i < k; i++) {
        float value = 0, time = 0;
        if (!file_read_be_float(f, &value) || !file_read_be_float(f, &time) || !std::isfinite(value) ||
            !std::isfinite(time)) {
            trk_free(t);
            return nullptr;
        }
        try {
            keys.emplace_back(time, value);
        } catch (const std::bad_alloc&) {
            *status = 1;
            trk_free(t);
            return nullptr;
        }
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!trk_reserve_keys(t, static_cast<int>(keys.size()))) {
        *status = 1;
        trk_free(t);
        return nullptr;
    }
    for (const auto& [time, value] : keys)
        if (!trk_insert_key(t, value, time)) {
            *status = 1;
            trk_free(t);
            return nullptr;
        }
    trk_set_constant(t, constant);
    if (!(flags & TRK_CONSTANT))
        trk_set_flags(t, flags);
    for (uint32_t i = 0; i < s; i++) {
        uint32_t first = 0, kind = 0;
        int st = 0;
        if (!file_read_be32(f, &first) || !file_read_be32(f, &kind)) {
            trk_free(t);
            return nullptr;
        }
        if (first > 0x7FFFFFFFu || kind > 4 ||
            !trk_set_segment_kind(t, static_cast<int>(first), static_cast<int>(kind), &st)) {
            *status = st == 1 ? 1 : 2;
            trk_free(t);
            return nullptr;
        }
    }
    *status = 0;
    return t;
}
