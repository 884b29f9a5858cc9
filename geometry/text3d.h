// 3D text: lines of text turned into the triangles of a body, glyph by
// glyph, from a vector font (.alp) whose glyphs are ready triangle meshes.
#pragma once

struct GEO_OBJEKT;

// Where the lines come from: each call gives the next line (UTF-8), null or
// an empty line when there are no more.
struct Text3dLines {
    const char* (*next)(void* context);
    void* context;
};

// Builds the lines into the body from the font file (its extension becomes
// "alp"), each line under the one before; the first line names the body. A
// code point below 256 is the font's character code, others have no glyph
// and take a blank's width. A line that cannot be built ends the text: no
// further line is asked for. Non-zero when the last line asked for was
// built; 0 without a font, a body or any line.
int text3d_build_lines(const char* font_file, const Text3dLines* lines, GEO_OBJEKT* body);

// The same for a given text, one line per "\n" (an empty line ends it).
int text3d_build(const char* font_file, const char* text, GEO_OBJEKT* body);
