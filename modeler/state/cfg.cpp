// Reading and writing qvl3.cfg, the resolution list and the texture paths.
#include "modeler/state/cfg.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bfile.h"
#include "base/path_sep.h"
#include "base/list.h"
#include "objects/materials/textur_mat.h"
#include "modeler/state/app_state.h"
#include "tovak/twin_screen.h"

// Static storage starts zeroed, so kept_lines is null before the first read, while max_antial,
// obj_cache and max_list start from the initialisers in the struct.
ConfigGlobals cfg;

namespace {

// Keys the renderer reads and the modeler keeps as they stand.
const char* const kept_keys[] = {
    "MAX_INTERAKTIV",
    "RGB_FILE",
    "TIEFSCHAERFE_MAXRAD",
    "TIEFSCHAERFE_RAD",
    "TIEFSCHAERFE_MAXABST",
    "LF_SK_RAD",
    "LF_SK_ALPHA",
    "LF_VK_RAD",
    "LF_VK_ALPHA",
    "LF_VR_RAD1",
    "LF_VR_RAD2",
    "LF_VR_ALPHA1",
    "LF_VR_ALPHA2",
    "FL_NK",
    "FL_RAD",
    "FL_ALPHA1",
    "FL_ALPHA2",
    "FL_ROT",
    "FL_GRUEN",
    "FL_BLAU",
    "SF_NSTRAHL",
    "SF_RAD1",
    "SF_RAD2",
    "SF_ALPHA1",
    "SF_ALPHA2",
};

// Copies a word into a value buffer; a word that does not fit is refused.
bool take_word(char* target, const char* word)
{
    // At most 199 characters fit, as the terminator needs the last byte. A refused word leaves the
    // old value in place.
    size_t n = strlen(word);
    if (n >= CFG_WORD)
        return false;
    memcpy(target, word, n + 1);
    return true;
}

// A directory value ends in a separator before names are built from it.
void end_with_separator(char* dir, size_t size)
{
    size_t n = strlen(dir);
    // An empty value stays empty, since a lone separator would name the root. The separator and
    // the terminator both need room: in 200 bytes a value of 198 characters still gets its
    // separator, one of 199 does not.
    if (n > 0 && dir[n - 1] != '\\' && dir[n - 1] != '/' && n + 1 < size) {
        dir[n] = file_separator_for(dir);
        dir[n + 1] = 0;
    }
}

void free_kept_lines()
{
    list_free_with_data(cfg.kept_lines);
    // Clearing the pointer lets the next read append to a new list and keeps a second call from
    // freeing the same nodes again.
    cfg.kept_lines = nullptr;
}

void free_texture_paths()
{
    list_free_with_data(txm_texture_paths);
    txm_texture_paths = nullptr;
}

// The defaults set before every read; the renderer's three values stay.
void set_defaults()
{
    cfg.ratio = cfg.ratio2 = 1.0f;
    cfg.display_given = 0;
    cfg.display_width = cfg.display_height = cfg.display_depth = 0;
    cfg.dragdrop_window = 0;
    cfg.font[0] = 0;
    cfg.sizefont = -1;
    cfg.max_interaktiv = 4;
    // The default comes from the app state, so app.temp_dir has to be set before cfg_read runs.
    snprintf(cfg.temp_dir, sizeof cfg.temp_dir, "%s", app.temp_dir);
    end_with_separator(cfg.temp_dir, sizeof cfg.temp_dir);
    // "---" marks a folder not chosen yet; app_file_requester replaces it when it is given such a
    // value.
    strcpy(cfg.szenen_pfad, "---");
    strcpy(cfg.material_pfad, "---");
    strcpy(cfg.animations_pfad, "---");
    strcpy(cfg.bild_pfad, "---");
    cfg.font_pfad[0] = 0;
    cfg.resolution_count = 0;
    cfg.win_konfig_datei[0] = 0;
    cfg.start_konfig[0] = 0;
    // Both lists are filled by appending, so without this a second read would add its entries to
    // those of the first.
    free_texture_paths();
    free_kept_lines();
}

// Word count of a line: 1 + the blanks that follow a non-blank character.
int count_words(const char* line)
{
    // "AUFLOESUNG 640 480" gives 1 + 2 = 3, and a run of several blanks counts once. The line must
    // not be empty, because the loop starts at index 1; take_line has returned by then for an
    // empty one.
    int words = 1;
    for (int i = 1; line[i]; i++)
        if (line[i] == ' ' && line[i - 1] != ' ')
            words++;
    return words;
}

// A whole number in the range of an int; any other word leaves the value
// as it was (a number too large to hold is not taken in part).
void read_int(const char* word, int32_t* value)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old error would otherwise refuse
    // a good number. The range test matters where long is wider than 32 bits.
    errno = 0;
    long v = strtol(word, &end, 10);
    if (end != word && errno == 0 && v >= INT32_MIN && v <= INT32_MAX)
        *value = static_cast<int32_t>(v);
}

// The key arrives in upper case and is held against each table in turn, not just until the first
// match. A key found in none of them is dropped, and cfg_write will not bring it back.
void two_words(const char* line, const char* key, const char* value)
{
    struct PathKey {
        const char* key;
        char* buffer;
    };
    // Each buffer listed here must be CFG_WORD bytes long, because take_word checks against that
    // size alone.
    const PathKey paths[] = {
        {"FONT", cfg.font},
        {"TEMP_DIR", cfg.temp_dir},
        {"SZENEN_PFAD", cfg.szenen_pfad},
        {"MATERIAL_PFAD", cfg.material_pfad},
        {"ANIMATIONS_PFAD", cfg.animations_pfad},
        {"BILD_PFAD", cfg.bild_pfad},
        {"FONT_PFAD", cfg.font_pfad},
        {"WIN_KONFIG_DATEI", cfg.win_konfig_datei},
    };
    struct IntKey {
        const char* key;
        int32_t* value;
    };
    // A new number needs a row here, a default, and a line in cfg_write, or it is lost when the
    // file is rewritten.
    const IntKey numbers[] = {
        {"DRAGDROP_WINDOW", &cfg.dragdrop_window},
        {"SIZEFONT", &cfg.sizefont},
        {"MAX_INTERAKTIV", &cfg.max_interaktiv},
        {"MAX_ANTIAL", &cfg.max_antial},
        {"OBJ_CACHE", &cfg.obj_cache},
        {"MAX_LIST", &cfg.max_list},
    };
    for (const char* k : kept_keys)
        if (!strcmp(key, k)) {
            // The whole line is kept, with the key spelled as in the file. MAX_INTERAKTIV is also
            // read as a number below, but it gets back into the file only through this copy.
            char* copy = strdup(line);
            if (copy && !list_append(&cfg.kept_lines, reinterpret_cast<intptr_t>(copy)))
                free(copy);
        }
    // The display ratio scales every view: 0, a number too small or too
    // large to scale by, and one that is no number are not taken.
    if (!strcmp(key, "RATIO")) {
        // "0.5" sets both ratios, while "0" fails the lower bound and leaves the default 1.0. The
        // bounds apply to the magnitude, so a negative ratio is accepted.
        float r;
        if (sscanf(value, "%f", &r) == 1 && std::isfinite(r) && std::fabs(r) >= 1e-6f && std::fabs(r) <= 1e6f)
            cfg.ratio = cfg.ratio2 = r;
    }
    for (const IntKey& k : numbers)
        if (!strcmp(key, k.key))
            read_int(value, k.value);
    // Comparing the buffer's address picks out the TEMP_DIR row, and the separator is added only
    // when the new word was really copied.
    for (const PathKey& k : paths)
        if (!strcmp(key, k.key) && take_word(k.buffer, value) && k.buffer == cfg.temp_dir)
            end_with_separator(cfg.temp_dir, sizeof cfg.temp_dir);
    // This key may occur many times; each line adds one path, in file order.
    if (!strcmp(key, "TEXTUR_PFAD"))
        cfg_add_texture_path(value);
    if (!strcmp(key, "START_KONFIG"))
        take_word(cfg.start_konfig, value);
}

void take_line(char* line)
{
    // Only a semicolon in the first column makes a comment line.
    if (line[0] == ';')
        return;
    // The line end is no part of the last word.
    size_t n = strlen(line);
    // Carriage returns go too, so a file with CR LF ends reads the same. Kept lines are stored
    // from this buffer and cfg_write adds its own line ends.
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        line[--n] = 0;
    if (n == 0)
        return;
    int words = count_words(line);
    char key[CFG_LINE] = "", a[CFG_LINE] = "", b[CFG_LINE] = "", c[CFG_LINE] = "";
    // The width 199 in the format belongs to the CFG_LINE buffers of 200 bytes; change them
    // together. A line of blanks alone yields no key and ends here.
    if (sscanf(line, "%199s %199s %199s %199s", key, a, b, c) < 1)
        return;
    // Keys match in either case. The cast is needed because toupper is undefined for negative
    // values, which a plain char above 127 can have.
    for (char* p = key; *p; p++)
        *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    size_t key_len = strlen(key);
    // The word count must fit the key exactly. cfg_write may put out "FONT_PFAD " with nothing
    // after the blank, which counts as 2 words with an empty value; the test of a[0] leaves the
    // default in that case.
    if (words == 2 && a[0])
        two_words(line, key, a);
    else if (words == 3 && key_len <= strlen("AUFLOESUNG") && !strncmp(key, "AUFLOESUNG", key_len)) {
        // The key may be shortened, since only its own length is compared: "AUFL 640 480" adds 640
        // x 480 just as the full word does.
        int w, h;
        if (sscanf(a, "%d", &w) == 1 && sscanf(b, "%d", &h) == 1)
            cfg_add_resolution(w, h);
    } else if (words == 4 && !strcmp(key, "DISPLAY")) {
        // All three numbers must parse before one is stored, so a damaged line does not leave a
        // half-changed display.
        int w, h, d;
        if (sscanf(a, "%d", &w) == 1 && sscanf(b, "%d", &h) == 1 && sscanf(c, "%d", &d) == 1) {
            cfg.display_width = w;
            cfg.display_height = h;
            cfg.display_depth = d;
            cfg.display_given = 1;
        }
    }
}

}  // namespace

// These three are left out of set_defaults so that reading the file again does not reset them. The
// numbers repeat the initialisers in cfg.h and must change with them.
void cfg_reset_kept(void)
{
    cfg.max_antial = 35;
    cfg.obj_cache = 500;
    cfg.max_list = 6;
}

void cfg_free(void)
{
    free_texture_paths();
    free_kept_lines();
}

int cfg_read(void)
{
    // The defaults come before the first return, so a missing home directory or file still leaves
    // a complete configuration.
    set_defaults();
    if (!app.home[0])
        return 0;
    // The file name is joined on directly, so app.home must end in a separator.
    std::string name = std::string(app.home) + "qvl3.cfg";
    FILE* f = file_open_read(name.c_str());
    if (!f)
        return 0;
    char line[CFG_LINE];
    while (fgets(line, sizeof line, f))
        take_line(line);
    file_close(f);
    return 1;
}

int cfg_write(char* msg)
{
    std::string name = std::string(app.home) + "qvl3.cfg";
    // Written beside the old file, which it replaces only when complete.
    FileSave save;
    FILE* f = file_save_create(&save, name.c_str());
    if (!f) {
        snprintf(msg, APP_MSG, "Konnte %s nicht zum schreiben öffnen", name.c_str());
        return 0;
    }
    const char* banner = ";*************************************************\n";
    fprintf(f, "%s;    Konfigurations-Datei fuer Quarvel V 3.0  \n%s\n\n\n", banner, banner);
    // Six decimals are enough for the smallest ratio that two_words accepts: 1e-6 is written as
    // 0.000001.
    fprintf(f, "RATIO %f\n\n", static_cast<double>(cfg.ratio));
    if (cfg.display_given) {
        int w = cfg.display_width, h = cfg.display_height, d = cfg.display_depth;
        // With a screen open, its present size and depth are written in place of the values read.
        if (app.screen) {
            w = app.screen->width;
            h = app.screen->height;
            d = app.screen->depth;
        }
        fprintf(f, "DISPLAY %d %d %d\n\n", w, h, d);
    }
    fprintf(f, "DRAGDROP_WINDOW %d\n\n", cfg.dragdrop_window);
    // An empty font is left out altogether, and the next read then keeps the empty default.
    if (cfg.font[0])
        fprintf(f, "FONT %s\n\n", cfg.font);
    fprintf(f, "SIZEFONT %d\n\n", cfg.sizefont);
    fprintf(f, ";*********Verzeichsniss fuer temporaere Dateien****\nTEMP_DIR %s\n\n", cfg.temp_dir);
    fprintf(f, ";*Wo sucht der file-requester zuerst nach szenen***\nSZENEN_PFAD %s\n\n", cfg.szenen_pfad);
    fprintf(f, ";*Wo sucht der file-requester zuerst nach materialien*\nMATERIAL_PFAD %s\n\n", cfg.material_pfad);
    fprintf(f, ";*Wo sucht der file-requester zuerst nach anims s*\nANIMATIONS_PFAD %s\n\n", cfg.animations_pfad);
    fprintf(f, ";*Wo sucht der file-requester zuerst nach Bildern s*\nBILD_PFAD %s\n\n", cfg.bild_pfad);
    fprintf(f, ";*Wo sucht der file-requester zuerst nach 3D-Fonts*\nFONT_PFAD %s\n\n", cfg.font_pfad);
    fprintf(f, ";*********Textur-Pfade **************************\n");
    for (ListNode* n = txm_texture_paths; n; n = n->next)
        fprintf(f, "TEXTUR_PFAD %s\n", reinterpret_cast<const char*>(n->data));
    fprintf(f, "\n\n;*********Bildaufloesungen fuers Rendern *********\n");
    for (int i = 0; i < cfg.resolution_count; i++)
        fprintf(f, "AUFLOESUNG %d %d\n", cfg.resolutions[i][0], cfg.resolutions[i][1]);
    if (cfg.win_konfig_datei[0])
        fprintf(f, ";*******Datei mit fenster-konfigurationen *********\nWIN_KONFIG_DATEI %s\n", cfg.win_konfig_datei);
    if (cfg.start_konfig[0])
        fprintf(f, ";*******Anfangs-konfiguration *********\nSTART_KONFIG %s\n", cfg.start_konfig);
    fprintf(f, "\n\n%s;    Eintraege fuer KALTO  V 3.0                  \n%s", banner, banner);
    // The renderer's own lines come back as they were read.
    for (ListNode* n = cfg.kept_lines; n; n = n->next)
        fprintf(f, "%s\n\n", reinterpret_cast<const char*>(n->data));
    fprintf(f, "MAX_ANTIAL %d\n\nOBJ_CACHE %d\n\nMAX_LIST %d\n\n\n\n", cfg.max_antial, cfg.obj_cache, cfg.max_list);
    // The stream remembers an earlier write error, so one test covers all the prints above. It
    // must come before the close, which ends the stream.
    bool ok = !ferror(f);
    if (file_close(f) != 0)
        ok = false;
    if (!file_save_finish(save, ok)) {
        snprintf(msg, APP_MSG, "Konnte %s nicht zum schreiben öffnen", name.c_str());
        return 0;
    }
    return 1;
}

int cfg_add_texture_path(const char* dir)
{
    // The list needs its own copy: two_words passes a buffer that lives only while take_line runs.
    // free_texture_paths releases the copies later.
    char* copy = strdup(dir);
    if (!copy)
        return 0;
    if (!list_append(&txm_texture_paths, reinterpret_cast<intptr_t>(copy))) {
        free(copy);
        return 0;
    }
    return 1;
}

int cfg_add_resolution(int width, int height)
{
    // The upper bound is what an int16_t can hold, so the casts below lose nothing. With 20
    // entries the table is full and the count would index past its end.
    if (cfg.resolution_count >= CFG_MAX_RESOLUTIONS || width < 1 || width > 32767 || height < 1 || height > 32767)
        return 0;
    cfg.resolutions[cfg.resolution_count][0] = static_cast<int16_t>(width);
    cfg.resolutions[cfg.resolution_count][1] = static_cast<int16_t>(height);
    cfg.resolution_count++;
    return 1;
}

int cfg_resolution_count(void) { return cfg.resolution_count; }

int cfg_get_resolution(int i, int* width, int* height)
{
    // For an index out of range the two outputs are not written, so the caller must test the
    // result first.
    if (i < 0 || i >= cfg.resolution_count)
        return 0;
    *width = cfg.resolutions[i][0];
    *height = cfg.resolutions[i][1];
    return 1;
}
