// The configuration file qvl3.cfg: the modeler's reader and writer, the
// render resolutions and the texture paths.
#pragma once
#include <cstdint>

struct ListNode;

constexpr int CFG_LINE = 200;  // a line is read in pieces of 199 characters
constexpr int CFG_WORD = 200;  // every value buffer
constexpr int CFG_MAX_RESOLUTIONS = 20;

struct ConfigGlobals {
    float ratio;
    float ratio2;  // the settings dialog's copy
    int32_t display_given;
    int32_t display_width, display_height, display_depth;
    int32_t dragdrop_window;
    char font[CFG_WORD];
    int32_t sizefont;
    int32_t max_interaktiv;
    char temp_dir[CFG_WORD];  // ends in a separator
    char szenen_pfad[CFG_WORD];
    char material_pfad[CFG_WORD];
    char animations_pfad[CFG_WORD];
    char bild_pfad[CFG_WORD];
    char font_pfad[CFG_WORD];
    int32_t resolution_count;
    int16_t resolutions[CFG_MAX_RESOLUTIONS][2];
    char win_konfig_datei[CFG_WORD];
    char start_konfig[CFG_WORD];
    // Written back for the renderer; kept over a restart.
    int32_t max_antial = 35, obj_cache = 500, max_list = 6;
    // Lines of keys the renderer owns (and MAX_INTERAKTIV), kept as read so
    // that a rewritten file keeps them (heap copies).
    ListNode* kept_lines;
};

extern ConfigGlobals cfg;

// Reads "%sqvl3.cfg" of the home directory after setting the defaults; 0
// when the home is not set or the file cannot be opened.
int cfg_read(void);
// Writes the file; 0 with the message in msg (APP_MSG bytes) on failure.
int cfg_write(char* msg);
// The renderer's values as a program start has them.
void cfg_reset_kept(void);
// Frees the texture paths and kept lines.
void cfg_free(void);

int cfg_add_texture_path(const char* dir);
// 1, or 0 for a full list or a size outside 1..32767.
int cfg_add_resolution(int width, int height);
int cfg_resolution_count(void);
int cfg_get_resolution(int i, int* width, int* height);
