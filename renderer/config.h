// The renderer's reading of the suite's configuration file qvl3.cfg.
//
// Lines are "KEY VALUE" or "KEY NUMBER NUMBER"; a key may be abbreviated to
// any prefix of its keyword; lines starting with ";" are comments. Numbers
// always use "." as the decimal point, whatever the locale.
#pragma once

#include <string>
#include <vector>

#include "renderer/settings.h"

// The values taken from the file go into rnd_settings.

// Depth-of-field formula texts (rnd_settings.dof_formula): radius factor,
// blur amount, maximum depth.
constexpr int RND_DOF_MAXRAD = 0;
constexpr int RND_DOF_RAD = 1;
constexpr int RND_DOF_MAXABST = 2;
void rnd_dof_defaults();

// The 20 lens-flare formula keys, LF_SK_RAD (0) to SF_ALPHA2 (19).
constexpr int RND_FLARE_KEYS = 20;
extern const char* const rnd_flare_keys[RND_FLARE_KEYS];
// Receives a flare formula text found in the file with its number; the
// lens-flare set-up installs itself here. Null: flare keys are ignored.
using RndFlareFormulaHook = void (*)(int number, const char* text);
extern RndFlareFormulaHook rnd_flare_formula_hook;

// Parses a decimal integer ("%d" style: leading blanks, a sign, digits;
// anything after the digits ignored). 1, or 0 with *value unchanged.
int rnd_parse_int(const char* text, int* value);
// Parses a decimal number with "." as the point, independent of the
// locale; non-finite values are refused. 1, or 0 with *value unchanged.
int rnd_parse_float(const char* text, float* value);
// 1 when r can be the display ratio: a finite number whose size is from
// 1e-6 to 1e6 (a negative one mirrors the picture). It scales the view
// plane's right vector; 0 or an overflowing ratio would give a picture of
// one colour.
int rnd_display_ratio_ok(float r);

// Reads one line of the file (without its line break) into the settings.
void rnd_cfg_line(const char* line);
// Reads <home>qvl3.cfg. 1, or 0 with the main error text set
// ("Konfig-Datei %s nicht da", "%s nicht zu oeffnen").
int rnd_cfg_read(const char* home);
// Back to the values before any file was read; empties the lists.
void rnd_cfg_reset();
