// The polygon file of the older Qvl2 files: its named planar polygons, open
// or closed, each centred on its points.
#include <string>
#include <vector>

#include "base/bfile.h"
#include "objects/system/classes.h"
#include "objects/import/imp_qvl2.h"
#include "objects/import/imp_qvl2_internal.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/classes/pol_objekt.h"

using namespace qvl2;

namespace {

constexpr int POLY_NAME_MAX = 19;

}  // namespace

namespace qvl2 {

// ---- Polygon file -----------------------------------------------------------------
// Reads the polygons after the tag; the first, or null with the status. A
// failure takes back every polygon made.
GEO_OBJEKT* read_polygons(FILE* f, int* status)
{
    uint16_t n;
    if (!be16(f, &n))
        return nullptr;
    if (!bytes_left(f, n * POLYGON_RECORD)) {
        *status = IMP_ERR_TYPE;
        return nullptr;
    }
    std::vector<QVL_OBJEKT*> made;
    auto fail = [&](int code) -> GEO_OBJEKT* {
        for (QVL_OBJEKT* o : made)
            obj_delete(o);
        *status = code;
        return nullptr;
    };
    for (int k = 0; k < n; k++) {
        QVL_OBJEKT* o = obj_create(CLS_POL2D_OBJEKT);
        if (!o)
            return fail(IMP_ERR_CREATE);
        made.push_back(o);
        GEO_OBJEKT* g = GEO(o);
        uint16_t length;
        if (file_read_u16(f, &length) != 1)
            return fail(IMP_ERR_TYPE);
        std::string name;
        for (int i = 0; i < length; i++) {
            uint8_t unit[2];
            if (file_read(unit, 1, 2, f) != 2)
                return fail(IMP_ERR_TYPE);
            name.push_back(static_cast<char>(unit[0]));
        }
        // A length outside 0 to 19 gives no name; its units are read over.
        if (length > POLY_NAME_MAX)
            name.clear();
        if (!name.empty())
            obj_set_name(o, name.c_str());
        uint32_t flags;
        if (!be32(f, &flags))
            return fail(IMP_ERR_FILE);
        if (flags & 1)
            pol_close(g);
        else
            pol_open(g);
        uint16_t count;
        if (!be16(f, &count) || !bytes_left(f, count * POLYGON_POINT))
            return fail(IMP_ERR_TYPE);
        for (int i = 0; i < count; i++) {
            Vec3 p{0, 0, 0};
            if (!ffp(f, &p.x) || !ffp(f, &p.y))
                return fail(IMP_ERR_TYPE);
            int at = geo_add_point(g);
            if (at < 0)
                return fail(IMP_ERR_CREATE);
            geo_set_point(g, at, &p);
        }
        centre_object(g);
    }
    *status = IMP_OK;
    return made.empty() ? nullptr : GEO(made.front());
}

}  // namespace qvl2
