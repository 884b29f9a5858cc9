// Lens flares: formula slots, the set-up of a frame's flare records and the
// built-in lens ghost description.
#include "renderer/output/flare.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/expr.h"
#include "renderer/config.h"
#include "renderer/pool.h"
#include "renderer/walk/prepass.h"
#include "renderer/settings.h"
#include "renderer/shading/shade.h"
#include "renderer/scene/store.h"

// Turns the lights of a frame into flare records measured in pixels and keeps the formula texts
// that size them. rnd_flare_setup takes the picture size from the pre-pass, projects the lights
// that ask for flares and passes the visible ones to light_flares, which loads g_vars and
// evaluates one slot per strength or radius. Lens ghosts come from the built-in description
// instead of the slots. Records are taken from the record pool and reached through this list, so
// list node and record must be given back together. Formulas and radii read file-wide state, so
// the picture size and the light's variables must be set before a slot is evaluated.
ListNode* rnd_flare_list = nullptr;

// flare_new lays an RndFlare over a raw pool record and clears its full size, so a struct grown
// beyond the record would write past its end.
static_assert(sizeof(RndFlare) <= RND_RECORD_SIZE, "a flare record must fit a pool record");

namespace {

// Default text of every slot.
const char* const kDefaults[RND_FML_SLOTS] = {
    "0.006",                           // LF_SK_RAD
    "0.5+INTENS*0.5",                  // LF_SK_ALPHA
    "INTENS*0.15",                     // LF_VK_RAD
    "0.0",                             // LF_VK_ALPHA
    "0.15",                            // LF_VR_RAD1
    "0.16",                            // LF_VR_RAD2
    "0.02",                            // LF_VR_ALPHA1
    "0.3",                             // LF_VR_ALPHA2
    "8",                               // FL_NK
    "0.03+(0.02*COS((720/NFK)*FKI))",  // FL_RAD
    "0.2+(0.1*COS(720/NFK))",          // FL_ALPHA1
    "0.6+(0.3*COS(720/NFK))",          // FL_ALPHA2
    "R+(0.4*COS((720/NFK)*FKI))",      // FL_ROT
    "G+(0.4*SIN((620/NFK)*FKI))",      // FL_GRUEN
    "B+(0.4*SIN((420/NFK)*FKI))",      // FL_BLAU
    "8",                               // SF_NSTRAHL
    "0.1",                             // SF_RAD1
    "0.25",                            // SF_RAD2
    "1",                               // SF_ALPHA1
    "0.1",                             // SF_ALPHA2
    "0.5",                             // star ray width
};

// The texts in use (heap copies).
char* g_texts[RND_FML_SLOTS] = {};

// Values of the formula variables while a light's flares are made.
struct FlareVars {
    // x and y are fractions of the picture, not pixels; r, g and b are the light's own colour
    // without distance fall-off. nfk comes from the light's first flare integer and fki is set to
    // 0 for each light.
    double x, y, r, g, b, nfk, fki;
} g_vars = {};

// Picture size of the frame.
float g_width = 0, g_height = 0;

// The lens ghosts: the element count, then per element "pos disc ring",
// a disc line "radius s1 s2 r g b" when disc is set and a ring line
// "r1 r2 s1 s2 r g b" when ring is set. Position 0 is the light, 1 the
// picture centre, 2 the light mirrored through the centre.
const char* const kLensElements =
    "17\n"
    "0 1 1\n0.075 0.2 0.1 0.5 0.2 0.2\n0.075 0.078 0.4 0.7 0.6 0.1 0.1\n"
    "-0.67 1 0\n0.39 0.2 0.2 0.25 0.25 0.2\n"
    "-0.31 1 0\n0.33 0.2 0.2 0.22 0.22 0.15\n"
    "-0.1 1 1\n0.038 0.025 0.1 0.3 0.3 0.2\n0.0365 0.039 0.25 0.2 0.4 0.4 0.3\n"
    "0.5 1 0\n0.02 0.4 0.3 0.2 0.3 0.3\n"
    "0.575 1 0\n0.027 0.2 0.3 0.2 0.2 0.35\n"
    "0.59 1 0\n0.054 0.3 0.4 0.2 0.25 0.35\n"
    "0.809 1 0\n0.017 0.4 0.35 0.3 0.3 0.15\n"
    "1 1 0\n0.004 0.7 0.7 0.7 0.9 1\n"
    "1.27 1 1\n0.008 0.3 0.7 0.1 0.2 0.3\n0.003 0.005 0.6 0.3 0.3 0.4 0.6\n"
    "1.42 1 0\n0.038 0.2 0.4 0.25 0.2 0.1\n"
    "1.45 1 0\n0.067 0.3 0.6 0.25 0.15 0.1\n"
    "1.48 1 0\n0.018 0.25 0.5 0.15 0.1 0.1\n"
    "1.67 1 0\n0.027 0.3 0.5 0.15 0.15 0.3\n"
    "2 1 1\n0.098 0.2 0.16 0.1 0.3 0.2\n0.097 0.1 0.6 0.4 0.1 0.2 0.15\n"
    "2.33 1 1\n0.19 0.3 0.2 0.2 0.2 0.4\n0.184 0.19 0.4 0.2 0.4 0.1 0.1\n"
    "2.33 0 1\n0.179 0.183 0.6 0.5 0.1 0.1 0.3\n";

// Compiles and evaluates the text of a slot; the fallback when it does not
// compile or evaluate, or gives no finite value.
double eval_slot(int slot, double fallback)
{
    const char* text = rnd_fml_text(slot);
    // Without a text (defaults not set, or released) the slot yields the caller's fallback, which
    // light_flares takes from the light itself.
    if (!text)
        return fallback;
    int code = 0;
    // The text is compiled again on each evaluation; rnd_flare_var supplies the values held in
    // g_vars, so those must belong to the light being handled.
    FormulaTree* tree = expr_compile(text, &code, nullptr, rnd_flare_var);
    if (!tree)
        return fallback;
    double v = 0;
    int ok = expr_eval(tree, &v, nullptr);
    // The tree is released before the result is judged, so a failed evaluation gives it back too.
    expr_free(tree);
    return ok && std::isfinite(v) ? v : fallback;
}

// A radius: at least 0.001 of the picture width, in pixels.
float radius_of(int slot, double fallback)
{
    double r = eval_slot(slot, fallback);
    // Zero and negative results are lifted to the minimum: at a width of 800 a text of 0.006 gives
    // 4.8 pixels, while 0 or -1 gives 0.8.
    if (r <= 0.001)
        r = 0.001;
    return static_cast<float>(r * g_width);
}

// A cleared record appended to the flare list; null when the pool or the
// list is exhausted.
RndFlare* flare_new(int32_t kind)
{
    auto* f = static_cast<RndFlare*>(rnd_recpool_take());
    if (!f)
        return nullptr;
    // Fields that a kind does not set, such as radius2 of a disc or rays of a ring, read as 0
    // whatever the pool record held before.
    memset(f, 0, sizeof *f);
    f->kind = kind;
    // The node holds the record's address as an integer. When no node can be made the record goes
    // straight back, since nothing else would lead to it.
    if (!list_append(&rnd_flare_list, reinterpret_cast<intptr_t>(f))) {
        rnd_recpool_put(f);
        return nullptr;
    }
    return f;
}

// The light's colour as the flares see it: with distance fall-off divided
// by d² + 1 (d the distance from the eye).
void light_colour(const RndLight* light, float colour[3])
{
    float scale = 1.0f;
    if (light->flags & 1) {
        const Vec3& e = rnd_scene.camera.eye;
        double dx = light->position.x - e.x, dy = light->position.y - e.y, dz = light->position.z - e.z;
        // The added 1 keeps the divisor above zero for a light at the eye: distance 0 gives a
        // scale of 1, distance 3 gives 1/10.
        scale = static_cast<float>(1.0 / (dx * dx + dy * dy + dz * dz + 1.0));
    }
    for (int c = 0; c < 3; c++)
        colour[c] = light->colour[c] * scale;
}

// Drops the records from the first one after `keep` to the end of the list.
void release_after(ListNode* keep)
{
    // A null keep means the list was empty when the caller took its mark, so everything in it
    // goes.
    ListNode* n = keep ? keep->next : rnd_flare_list;
    while (n) {
        // The successor and the record address are read first, because the node must not be used
        // once list_remove has taken it out.
        ListNode* next = n->next;
        void* record = reinterpret_cast<void*>(n->data);
        list_remove(&rnd_flare_list, n->data);
        rnd_recpool_put(record);
        n = next;
    }
}

// Null for an empty list, which release_after understands as "drop from the head".
ListNode* list_last(ListNode* list)
{
    while (list && list->next)
        list = list->next;
    return list;
}

// One line of the description (without its line break) into line; the
// cursor moves past it. 0 at the end of the text.
int next_line(const char** cursor, char* line, size_t size)
{
    const char* s = *cursor;
    if (!*s)
        return 0;
    size_t n = strcspn(s, "\n");
    // A line that is too long is cut to size - 1 characters, yet the cursor moves past the whole
    // line, so the next call still starts at a line's beginning.
    size_t copy = n < size - 1 ? n : size - 1;
    memcpy(line, s, copy);
    line[copy] = 0;
    *cursor = s + n + (s[n] ? 1 : 0);
    return 1;
}

}  // namespace

// ---- Formula slots ------------------------------------------------------------------

const char* rnd_fml_text(int slot) { return slot >= 0 && slot < RND_FML_SLOTS ? g_texts[slot] : nullptr; }

void rnd_fml_free_all()
{
    for (char*& t : g_texts) {
        free(t);
        // The null makes a second call harmless and sends eval_slot to its fallbacks.
        t = nullptr;
    }
}

int rnd_fml_set_defaults()
{
    // Texts set earlier are dropped here, so configured formulas have to be applied after the
    // defaults.
    rnd_fml_free_all();
    for (int i = 0; i < RND_FML_SLOTS; i++) {
        g_texts[i] = strdup(kDefaults[i]);
        if (!g_texts[i]) {
            // All slots or none: a failed copy also releases the ones already made.
            rnd_fml_free_all();
            return 0;
        }
    }
    rnd_dof_defaults();
    return 1;
}

int rnd_fml_set(int slot, const char* text, char* message, size_t size)
{
    if (slot < 0 || slot >= RND_FML_SLOTS) {
        snprintf(message, size, "%s", "Falsche nr");
        return 0;
    }
    char error[EXPR_ERROR_SIZE] = "";
    int code = 0;
    FormulaTree* tree = expr_compile(text ? text : "", &code, error, rnd_flare_var);
    if (!tree) {
        snprintf(message, size, code == EXPR_ERR_CHARS ? "Unerlaubte Zeichen in Formel : %s" : "Fehler in Formel : %s",
                 error);
        return 0;
    }
    // The tree only proves that the text compiles. The text itself is stored, and a formula that
    // compiles but later gives no finite value still ends in the fallback.
    expr_free(tree);
    // The copy is made before the old text is freed, so a lack of memory leaves the slot as it
    // was, and a slot's own text may be passed in.
    char* copy = strdup(text);
    if (!copy) {
        snprintf(message, size, "%s", "Kein Speicher");
        return 0;
    }
    free(g_texts[slot]);
    g_texts[slot] = copy;
    return 1;
}

void rnd_fml_from_config(int slot, const char* text)
{
    // Needs no initial value: it is read only after rnd_fml_set returned 0, and each of those
    // paths fills it.
    char message[RND_STATUS_SIZE];
    if (rnd_fml_set(slot, text, message, sizeof message))
        return;
    rnd_status(message);
    if (rnd_settings.remote_mode)
        fprintf(stderr, "kalto3: %s\n", message);
}

int rnd_flare_var(const char* name, double* value)
{
    // NFK and FKI are compared whole and first; the switch below looks at the first letter alone,
    // so INTENS is found under I, and any other name starting with R would read as R. An empty
    // name is refused.
    if (strcmp(name, "NFK") == 0) {
        *value = g_vars.nfk;
        return 1;
    }
    if (strcmp(name, "FKI") == 0) {
        *value = g_vars.fki;
        return 1;
    }
    switch (name[0]) {
    case 'X': *value = g_vars.x; return 1;
    case 'Y': *value = g_vars.y; return 1;
    case 'R': *value = g_vars.r; return 1;
    case 'G': *value = g_vars.g; return 1;
    case 'B': *value = g_vars.b; return 1;
    // INTENS is the mean of the three colour parts: 0.9, 0.6 and 0.3 give 0.6, and the default
    // core strength 0.5+INTENS*0.5 then gives 0.8.
    case 'I': *value = (g_vars.r + g_vars.g + g_vars.b) * 0.33333334; return 1;
    default: return 0;
    }
}

// ---- Flare records --------------------------------------------------------------------

void rnd_flare_release()
{
    while (rnd_flare_list) {
        void* record = reinterpret_cast<void*>(list_pop_front(&rnd_flare_list));
        if (record)
            rnd_recpool_put(record);
    }
}

int rnd_flare_lens_elements(RndLight* light)
{
    // Marks the tail before this light's ghosts are added, so a failure drops these alone and
    // keeps the records made earlier.
    ListNode* keep = list_last(rnd_flare_list);
    float colour[3];
    light_colour(light, colour);
    // Judged on the faded colour: a white light with fall-off still has ghosts at distance 6
    // (1/37, about 0.027) but none at distance 8 (1/65, about 0.015). A dim light is no failure;
    // the result is still 1.
    const bool bright = (colour[0] + colour[1] + colour[2]) * 0.33333334f > 0.02f;
    const char* cursor = kLensElements;
    char line[128];
    int count = 0;
    if (!next_line(&cursor, line, sizeof line) || sscanf(line, "%d", &count) != 1 || count < 0)
        return 0;
    for (int e = 0; e < count; e++) {
        float pos = 0;
        int disc = 0, ring = 0;
        if (!next_line(&cursor, line, sizeof line) || sscanf(line, "%f %d %d", &pos, &disc, &ring) != 3) {
            release_after(keep);
            return 0;
        }
        // Moves along the line from the light through the centre. With screen_x 0.2 and a width of
        // 800, position 0 gives 160, 1 gives 400 and 2 gives 640; a negative position lies on the
        // far side of the light.
        const float cx = (light->screen_x + (0.5f - light->screen_x) * pos) * g_width;
        const float cy = (light->screen_y + (0.5f - light->screen_y) * pos) * g_height;
        if (disc) {
            float r, s1, s2, c[3];
            // The line is read even for a dim light, otherwise the cursor would stand on it when
            // the next ring or element line is expected.
            if (!next_line(&cursor, line, sizeof line) ||
                sscanf(line, "%f %f %f %f %f %f", &r, &s1, &s2, &c[0], &c[1], &c[2]) != 6) {
                release_after(keep);
                return 0;
            }
            if (bright) {
                RndFlare* f = flare_new(RND_FLARE_SOFT_DISC);
                if (!f) {
                    release_after(keep);
                    return 0;
                }
                for (int i = 0; i < 3; i++)
                    f->colour[i] = c[i] * colour[i];
                f->strength1 = s1, f->strength2 = s2;
                f->x = cx, f->y = cy;
                // Both horizontal and vertical extent follow the picture width, so ghosts stay
                // round in pixels; the minimum of radius_of is not applied here.
                f->radius1 = r * g_width;
            }
        }
        if (ring) {
            float r1, r2, s1, s2, c[3];
            if (!next_line(&cursor, line, sizeof line) ||
                sscanf(line, "%f %f %f %f %f %f %f", &r1, &r2, &s1, &s2, &c[0], &c[1], &c[2]) != 7) {
                release_after(keep);
                return 0;
            }
            if (bright) {
                RndFlare* f = flare_new(RND_FLARE_SOFT_RING);
                if (!f) {
                    release_after(keep);
                    return 0;
                }
                for (int i = 0; i < 3; i++)
                    f->colour[i] = c[i] * colour[i];
                f->strength1 = s1, f->strength2 = s2;
                f->x = cx, f->y = cy;
                f->radius1 = r1 * g_width, f->radius2 = r2 * g_width;
            }
        }
    }
    return 1;
}

// The flares of one light whose screen position is stored: 1, or 0 when
// the pool is exhausted.
static int light_flares(RndLight* light)
{
    float colour[3];
    // The records carry the faded colour, while the formulas below see the light's unfaded one:
    // distance dims a flare but does not change its formula results.
    light_colour(light, colour);
    g_vars.x = light->screen_x, g_vars.y = light->screen_y;
    g_vars.r = light->colour[0], g_vars.g = light->colour[1], g_vars.b = light->colour[2];
    g_vars.nfk = light->flare_ints[0];
    g_vars.fki = 0;
    const auto& fv = light->flare_values;
    const float cx = light->screen_x * g_width, cy = light->screen_y * g_height;
    auto make = [&](int32_t kind) {
        RndFlare* f = flare_new(kind);
        if (f) {
            memcpy(f->colour, colour, sizeof colour);
            f->x = cx, f->y = cy;
        }
        return f;
    };
    // One bit per part, tested in painting order: 1 core, 2 halo, 4 ring, 8 lens ghosts, 16 star.
    // A value of 19 makes core, halo and star.
    const int flags = light->flare_flags;
    if (flags & 1) {
        RndFlare* f = make(RND_FLARE_CORE);
        if (!f)
            return 0;
        f->strength1 = static_cast<float>(eval_slot(RND_FML_SK_ALPHA, fv[1].f));
        f->radius1 = radius_of(RND_FML_SK_RAD, fv[0].f);
    }
    if (flags & 2) {
        RndFlare* f = make(RND_FLARE_SOFT_DISC);
        if (!f)
            return 0;
        // The halo takes its inner strength from the core's slot, so changing that text alters
        // both.
        f->strength1 = static_cast<float>(eval_slot(RND_FML_SK_ALPHA, fv[1].f));
        f->strength2 = static_cast<float>(eval_slot(RND_FML_VK_ALPHA, fv[3].f));
        f->radius1 = radius_of(RND_FML_VK_RAD, fv[2].f);
    }
    if (flags & 4) {
        RndFlare* f = make(RND_FLARE_SOFT_RING);
        if (!f)
            return 0;
        f->strength1 = static_cast<float>(eval_slot(RND_FML_VR_ALPHA1, fv[6].f));
        f->strength2 = static_cast<float>(eval_slot(RND_FML_VR_ALPHA2, fv[6].f));
        f->radius1 = radius_of(RND_FML_VR_RAD1, fv[4].f);
        f->radius2 = radius_of(RND_FML_VR_RAD2, fv[5].f);
    }
    // On failure only the ghosts are gone; the parts already made for this light stay in the list
    // until rnd_flare_setup releases everything.
    if ((flags & 8) && !rnd_flare_lens_elements(light))
        return 0;
    if (flags & 16) {
        RndFlare* f = make(RND_FLARE_STAR);
        if (!f)
            return 0;
        f->strength1 = static_cast<float>(eval_slot(RND_FML_SF_ALPHA1, fv[12].f));
        f->strength2 = static_cast<float>(eval_slot(RND_FML_SF_ALPHA2, fv[13].f));
        f->radius1 = radius_of(RND_FML_SF_RAD1, fv[10].f);
        f->radius2 = radius_of(RND_FML_SF_RAD2, fv[11].f);
        f->rays = static_cast<float>(eval_slot(RND_FML_SF_NSTRAHL, light->flare_ints[1]));
        f->ray_width = static_cast<float>(eval_slot(RND_FML_SF_WIDTH, light->flare_ints[14]));
    }
    return 1;
}

int rnd_flare_setup()
{
    // The size comes from the pre-pass, which must be set up for this frame before; the projection
    // below depends on it as well.
    g_width = static_cast<float>(rnd_prepass.width);
    g_height = static_cast<float>(rnd_prepass.height);
    // Records of the previous frame go back first, so they are neither painted again nor missing
    // from the pool.
    rnd_flare_release();
    for (int i = 0; i < rnd_scene.light_count; i++) {
        RndLight* light = rnd_scene.lights[i];
        if (!light || light->flare_flags == 0)
            continue;
        double col = 0, row = 0;
        if (!rnd_prepass_project_point(&light->position, &col, &row))
            continue;
        // A light up to one picture size outside an edge still gets flares, as its ghosts may
        // reach into view. Written as a negated test, it also skips a position that is not a
        // number.
        if (!(col > -1.0 && col < 2.0 && row > -1.0 && row < 2.0))
            continue;
        // With shadows on, a light whose visibility from the eye is 0.9 or less gets no flares at
        // all; with shadows off nothing hides it.
        if (rnd_settings.shadows_on && !(rnd_light_visibility(light, &rnd_scene.camera.eye) > 0.9))
            continue;
        // Stored before light_flares runs, since that and the lens ghosts read the position from
        // the light.
        light->screen_x = static_cast<float>(col);
        light->screen_y = static_cast<float>(row);
        if (!light_flares(light)) {
            rnd_flare_release();
            return 0;
        }
    }
    return 1;
}
