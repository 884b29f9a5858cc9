// The 3D text typed by the user: the geometry's text builder fed line by
// line from the string requester.
#include "modeler/tools/text3d_entry.h"

#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "geometry/text3d.h"
#include "tovak/treq.h"
#include "modeler/views/dm.h"

namespace {

const char* ask_line(void*) { return treq_ask_string(shell_settings.main_window, "Text eingeben ", ""); }

}  // namespace

int text3d_ask(const char* font_file, GEO_OBJEKT* body)
{
    const Text3dLines lines{ask_line, nullptr};
    int ok = text3d_build_lines(font_file, &lines, body);
    if (ok) {
        pkl_add_object(pkl_main_id, body);
        dm_redraw();
    }
    return ok;
}
