// ByteRun1 run-length coding of one row, as IFF ILBM bodies and the IFF
// animation frames store their plane rows.
//
// A literal run of n bytes (1..128) is the control byte n-1 and the bytes; a
// replicate run of n equal bytes (2..128) is the control byte 1-n and the
// byte. Runs never cross the end of a row.
#include "pictures/iff.h"

#include <cstring>

namespace {

struct PackOut {
    uint8_t* dst;
    int len = 0;

    void literal(const uint8_t* bytes, int n)
    {
        dst[len++] = static_cast<uint8_t>(n - 1);
        std::memcpy(dst + len, bytes, static_cast<size_t>(n));
        len += n;
    }
    void replicate(uint8_t byte, int n)
    {
        dst[len++] = static_cast<uint8_t>(1 - n);
        dst[len++] = byte;
    }
};

}  // namespace

int img_byterun1_pack(const uint8_t* src, uint8_t* dst, int len, int* packed_len)
{
    PackOut out{dst};
    if (len <= 0) {
        if (packed_len)
            *packed_len = 0;
        return 0;
    }
    uint8_t buf[128];
    int nbuf = 1;       // pending literal bytes
    int run_start = 0;  // buffer position where the current equal run began
    int run = 0;        // length of the replicate run (replicate mode only)
    bool replicate = false;
    buf[0] = src[0];

    for (int i = 1; i < len; i++) {
        const uint8_t c = src[i];
        const uint8_t last = src[i - 1];
        if (!replicate) {
            // A full buffer goes out as it is.
            if (nbuf == 128) {
                out.literal(buf, nbuf);
                buf[0] = c;
                nbuf = 1;
                run_start = 0;
                continue;
            }
            buf[nbuf++] = c;
            if (c != last) {
                run_start = nbuf - 1;
            } else if (nbuf - run_start >= 3 || run_start == 0) {
                // Three equal bytes, or equal bytes from the start of the
                // buffer: the bytes before the run leave as literal data.
                if (run_start > 0)
                    out.literal(buf, run_start);
                run = nbuf - run_start;
                replicate = true;
            }
        } else {
            if (c != last || run == 128) {
                out.replicate(last, run);
                buf[0] = c;
                nbuf = 1;
                run_start = 0;
                replicate = false;
            } else {
                run++;
            }
        }
    }
    // The end of the row flushes what is pending.
    if (replicate)
        out.replicate(src[len - 1], run);
    else
        out.literal(buf, nbuf);

    if (packed_len)
        *packed_len = out.len;
    return out.len;
}

int img_byterun1_unpack(FILE* file, uint8_t* dst, int len)
{
    int pos = 0;  // bytes produced so far
    while (pos < len) {
        const int ctl = std::getc(file);
        if (ctl == EOF)
            return 0;
        const int n = static_cast<int8_t>(ctl);
        if (n >= 0) {
            // Literal run of n+1 bytes.
            const int count = n + 1;
            if (count > len - pos)
                return 0;
            if (std::fread(dst + pos, 1, static_cast<size_t>(count), file) != static_cast<size_t>(count))
                return 0;
            pos += count;
        } else if (n != -128) {
            // Replicate run of -n+1 bytes; -128 is no operation.
            const int count = -n + 1;
            if (count > len - pos)
                return 0;
            const int byte = std::getc(file);
            if (byte == EOF)
                return 0;
            std::memset(dst + pos, byte, static_cast<size_t>(count));
            pos += count;
        }
    }
    return 1;
}
