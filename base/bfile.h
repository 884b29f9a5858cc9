// Binary file routines over buffered streams: opening, block I/O, positions,
// and 16/32-bit values in big-endian order (the suite's own formats, IFF)
// and in little-endian order (BMP, TIFF as written, FLC).
//
// Readers answer 1, or 0 on a short read and leave the target unchanged;
// writers answer 1, or 0 on a short write. A null stream is a failure, and
// so is a null target, which a reader refuses before it reads anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Only a plain file is opened, never waited on: a pipe, a device or a folder
// under the name is refused at once (null), a link to a plain file is
// followed, except by the creating calls.
FILE* file_open_read(const char* path);    // "rb"
FILE* file_open_update(const char* path);  // "rb+"
FILE* file_create(const char* path);       // "wb": creates or truncates; never through a link
FILE* file_open_append(const char* path);  // "ab": writes at the end, or creates (not through a link)
// Creates a file that is not there yet: null when anything at all has the
// name (a link, a pipe, a folder, a file).
FILE* file_create_new(const char* path);
// The same after a plain file under the name (the program's own from an
// earlier run, not a link) has been deleted.
FILE* file_create_anew(const char* path);
int file_close(FILE* stream);  // the close result (0 on success)

// Files named as the suite names them, through the same path mapping as the
// openers: 1 on success, 0 otherwise. A rename refuses a target that exists.
int file_remove(const char* path);
int file_exists(const char* path);
// 1 when the file can be opened for reading (it is there and this process
// may read it), 0 otherwise; for callers that go on to read it.
int file_readable(const char* path);
// 1 when the name is a plain file (not a folder, device or pipe; a link
// counts as what it points to), 0 otherwise.
int file_is_regular(const char* path);
// 1 when nothing at all has the name, not even a link that points nowhere.
int file_absent(const char* path);
// 1 when a file named by the user may be opened under the name: it is a
// plain file or a link to one, or (for a file to be made) nothing has the
// name. A pipe would hold the opener until someone came to its other end,
// a folder or device is no file, and a link to nothing would become one.
int file_may_open(const char* path, bool to_create);
// Opens a file for reading only when it is a plain file (or a link to one);
// null for anything else and for a file that cannot be opened.
FILE* file_open_read_plain(const char* path);

size_t file_read(void* buffer, size_t item_size, size_t item_count, FILE* stream);
size_t file_write(const void* buffer, size_t item_size, size_t item_count, FILE* stream);

long file_tell(FILE* stream);                // -1 on error
long file_size(FILE* stream);                // size in bytes (0 when empty); the position is kept; -1 on error
int file_seek(FILE* stream, long position);  // absolute; 0 on success

int file_read_be16(FILE* stream, uint16_t* value);
int file_read_u16(FILE* stream, uint16_t* value);  // little-endian
int file_read_be32(FILE* stream, uint32_t* value);
int file_read_u32(FILE* stream, uint32_t* value);  // little-endian
int file_write_be16(FILE* stream, uint16_t value);
int file_write_u16(FILE* stream, uint32_t value);  // low 16 bits, little-endian
int file_write_be32(FILE* stream, uint32_t value);
int file_write_u32(FILE* stream, uint32_t value);  // little-endian
int file_read_be_float(FILE* stream, float* value);
int file_write_be_float(FILE* stream, float value);

// Signed targets read the same bytes.
inline int file_read_be16(FILE* s, int16_t* v) { return file_read_be16(s, reinterpret_cast<uint16_t*>(v)); }
inline int file_read_u16(FILE* s, int16_t* v) { return file_read_u16(s, reinterpret_cast<uint16_t*>(v)); }
inline int file_read_be32(FILE* s, int32_t* v) { return file_read_be32(s, reinterpret_cast<uint32_t*>(v)); }
inline int file_read_u32(FILE* s, int32_t* v) { return file_read_u32(s, reinterpret_cast<uint32_t*>(v)); }

// Saving without putting the old file at risk: the new content is written
// to a fresh file beside the target (the target's name with the suffix
// added), which takes the target's place only once it is complete and
// closed. The fresh file is created exclusively: never through a link, never
// on a pipe; a plain file left under its name by a save that did not end is
// deleted first, anything else there refuses the save and stays. A target
// that is a link is replaced through the file it points to, with that
// file's permissions. A target that exists as no plain file (a device, a
// pipe, a folder), or that this process may not write, is not replaced, and
// when no fresh file can be made beside the target the save cannot be done
// either: the target stays as it is.
struct FileSave {
    std::string target;  // host name of the file that holds the result
    std::string part;    // host name of the file being written (made empty); empty: the save cannot be done
    int mode = -1;       // permissions of the file being replaced, or -1
};
// Where to write for a save to path (the suite's name): makes s.part, an
// empty file, which the caller opens with file_create and ends with
// file_save_finish. Where the folder takes no new file the name is given
// all the same, so that the caller's own open fails and says why.
FileSave file_save_plan(const char* path, const char* suffix = "~");
// 1 when a save to path may replace what has the name (nothing, or a plain
// file this process may write); nothing is made.
int file_save_allowed(const char* path);
// Ends a save: with ok (everything written and the file closed cleanly) the
// written file is put in the target's place (1); otherwise, or when that
// fails, the written file is removed and the target is untouched (0).
int file_save_finish(const FileSave& s, int ok);
// file_create for a save: the file to write, or null (nothing was changed).
FILE* file_save_create(FileSave* s, const char* path);
