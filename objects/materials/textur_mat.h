// "Textur-Material" (class 14): a surface material with a texture picture,
// a bump picture, mapping flags, a maximum bump angle and a table of 32
// further materials ("Material-Tabelle"). Also the lookup of texture
// pictures along the texture paths.
#pragma once
#include <cstdint>
#include "objects/materials/oberfl_mat.h"

enum {
    TXM_FLAG_ETIK = 1,
    TXM_FLAG_GENL = 2,
    TXM_FLAG_MAT = 4,
    TXM_FLAG_PKT = 8,
    TXM_FLAG_RUND = 0x40,
    TXM_SLOTS = 32,
    TXM_NAME_SIZE = 50,   // file names: at most 49 characters and the terminator
    TXM_FULL_NAME = 512,  // room for a directory and a name
    TXM_MSG_SIZE = 200,
    TXM_WORDS = SURF_WORDS + 9,
};

struct TEXTUR_MAT {
    OBERFL_MAT surf;
    uint32_t flags;
    QVL_OBJEKT* slots[TXM_SLOTS];
    char texture[TXM_NAME_SIZE];
    char bump[TXM_NAME_SIZE];
    float bump_angle;  // degrees
};

inline TEXTUR_MAT* TXM(QVL_OBJEKT* o) { return reinterpret_cast<TEXTUR_MAT*>(o); }

typedef int (*SlotFn_txm_set_file)(QVL_OBJEKT* m, int i, const char* name, int* status);
typedef int (*SlotFn_txm_get_file)(QVL_OBJEKT* m, int i, char* out);
typedef int (*SlotFn_txm_word40)(QVL_OBJEKT* m);
typedef int (*SlotFn_txm_set_flags)(QVL_OBJEKT* m, uint32_t flags);
typedef uint32_t (*SlotFn_txm_get_flags)(QVL_OBJEKT* m);
typedef int (*SlotFn_txm_set_bump_angle)(QVL_OBJEKT* m, float degrees);
typedef int (*SlotFn_txm_get_bump_angle)(QVL_OBJEKT* m, float* out);
typedef int (*SlotFn_txm_set_slot)(QVL_OBJEKT* m, int i, QVL_OBJEKT* material);
typedef QVL_OBJEKT* (*SlotFn_txm_get_slot)(QVL_OBJEKT* m, int i);

extern ObjectClass txm_class_desc[TXM_WORDS];
// Every living texture material, newest first.
extern ListNode* TexturMaterialList;
// The texture paths (configuration key TEXTUR_PFAD): texts that end with
// their separator, searched in list order. The shell's configuration fills it.
extern ListNode* txm_texture_paths;

// Registration (class 14, parent 7) and the delete hook.
int txm_class_init(void);

// Class words (0 / none for an object that is no texture material).
// Stores file name i (0 texture, 1 bump), cut to 49 characters; a name that
// no readable picture answers sets *status to 1. 1; 0 for another i.
int txm_set_file(QVL_OBJEKT* m, int i, const char* name, int* status);
int txm_get_file(QVL_OBJEKT* m, int i, char* out);  // out: TXM_NAME_SIZE bytes
int txm_set_flags(QVL_OBJEKT* m, uint32_t flags);
uint32_t txm_get_flags(QVL_OBJEKT* m);
int txm_set_bump_angle(QVL_OBJEKT* m, float degrees);
int txm_get_bump_angle(QVL_OBJEKT* m, float* out);
int txm_set_slot(QVL_OBJEKT* m, int i, QVL_OBJEKT* material);  // 0 for i outside 0..31
QVL_OBJEKT* txm_get_slot(QVL_OBJEKT* m, int i);

// The first directory of the list where directory + name opens for reading:
// 1 with the full name (TXM_FULL_NAME bytes); 0 when none.
int txm_find_on_paths(const char* name, char* full, const ListNode* paths);
// Finds and probes a picture: kind 0 colour-mapped (with its colour count),
// kind 1 true colour (with its type). 1, or 0 with a message (TXM_MSG_SIZE).
int txm_check_picture(const char* name, const ListNode* paths, char* full, int* width, int* height, int* kind,
                      int* type_or_colours, char* msg);

// The picture probe: the picture front end's readers, which the editors
// library installs (obj_editors_register). A slot may be empty: without the
// colour-mapped reader no picture is colour-mapped, and without the
// true-colour reader a file found on the paths is taken as a true-colour
// picture of unknown size (kind 1, 0 x 0, type 0), so a program without the
// picture front end (the renderer's scene writing) sets texture names as
// before with status 0; a missing file still fails. Tests may put their own
// readers in place; txm_picture_probe_reset empties every slot.
struct TxmPictureProbe {
    int (*cmap_open_read)(const char* name, int* height, int* width, int* colours, int* type);
    void (*cmap_close_read)(void);
    int (*open_read)(const char* name, int* height, int* width, int* type);
    void (*close_read)(void);
    const char* (*error_text)(void);
};
static_assert(sizeof(TxmPictureProbe) == 5 * sizeof(void*), "one pointer per slot");
extern TxmPictureProbe txm_picture_probe;
void txm_picture_probe_reset(void);

// The delete hook: a texture material leaves the list and every texture
// object lets go of it; any other material leaves every table slot.
void txm_delete_hook(QVL_OBJEKT* o);

// Editor logic of the "TEXM" group.
// A typed name: "*" clears it, anything else is stored with txm_set_file.
int txm_name_typed(QVL_OBJEKT* m, int i, const char* text, int* status);
// A flag toggle: sets or clears the bit; switching "Rund" on while the bump
// name is empty gives the notice "Bump-Datei nicht vergessen" in notice
// (TXM_MSG_SIZE bytes; empty otherwise). 1.
int txm_toggle_flag(QVL_OBJEKT* m, uint32_t bit, int on, char* notice);
// 1 when the directory is, byte for byte, one of the texture paths.
int txm_is_texture_path(const char* dir);
// Bump angle scale: slider 0..1 to degrees and back.
float txm_angle_from_slider(float s);
float txm_slider_from_angle(float a);

// Material table: line i of the table window ("Mat.%2d:" and the name, or
// "------------" for an empty slot); out: 64 bytes.
int txm_table_line(QVL_OBJEKT* m, int i, char* out);
// A new list of the materials a slot may take (no texture materials).
ListNode* txm_table_candidates(void);
