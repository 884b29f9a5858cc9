// The renderer's scene reader: scene files (IFF FORM QRVL) and the older
// Qvl2 object files with their material and extension files, read straight
// into the scene store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/ffp.h"

// Reads a scene or older object file into the scene store. 1, or 0 with the
// message in the main error text.
int rnd_scn_read(const char* name);
// 1 when the file starts with the 16-bit words "C","O","N", "P","O","L" or
// "M","A","T".
int rnd_scn_is_old_object_file(const char* name);
// The path rule: a name with a drive (":") or starting with a separator is
// used as it stands; any other name is looked up under base. out holds size
// bytes.
void rnd_scn_full_path(const char* name, const char* base, char* out, size_t size);
// The default scene folder: the "szenen" folder of the home directory.
void rnd_scn_default_base(char* out, size_t size);

// Motorola Fast Floating Point values: the shared conversion of base/ffp.h.
inline double rnd_ffp_to_double(uint32_t word) { return ffp_to_double(word); }
inline uint32_t rnd_double_to_ffp(double value) { return ffp_from_double(value); }

// After every successful read: the default materials, the background
// colour and the scene bounds.
void rnd_scn_finish_read();

// Readers of the two kinds of files (used by rnd_scn_read).
int rnd_scn_read_iff(const char* path);
int rnd_scn_read_object_file(const char* path, int main_file);
