// 3D text: lines of text turned into the triangles of a body, glyph by
// glyph, from a vector font (.alp) whose glyphs are ready triangle meshes.
#pragma once

struct GEO_OBJEKT;

// Builds the text into the body from the font file (its extension becomes
// "alp"). The text is UTF-8, one line per "\n"; a code point below 256 is
// the font's character code, others have no glyph and take a blank's
// width. Without text the user is asked for lines ("Text eingeben ") until
// an empty line or a cancel, and a body that got its lines joins the main
// plot-body list. Non-zero on success.
int text3d_build(const char* font_file, const char* text, GEO_OBJEKT* body);
