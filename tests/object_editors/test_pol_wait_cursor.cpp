// The line sweep under the window library: the wait cursor the editors
// install is up while the target's points are written.
#include <gtest/gtest.h>

#include "object_editors/editors.h"
#include "objects/scene/scene_file.h"
#include "objects/system/services.h"
#include "tests/objects/pol_fixture.h"
#include "tovak/twin_init.h"

namespace {

class PolTest : public PolFixture {
protected:
    void SetUp() override
    {
        PolFixture::SetUp();
        obj_editors_register();
    }
    void TearDown() override
    {
        PolFixture::TearDown();
        shell_services_reset();
        tovak_services_reset();
    }
};

// The sweep writes the target's points with the wait cursor up and takes
// it down again at the end.
int busy_writes, quiet_writes;
SlotFn_geo_set_point plain_set_point;
int note_set_point(GEO_OBJEKT* o, int i, const Vec3* p)
{
    (twin_lib.cursor_stack ? busy_writes : quiet_writes)++;
    return plain_set_point(o, i, p);
}

TEST_F(PolTest, SweepShowsTheWaitCursor)
{
    GEO_OBJEKT* path = line({{0, 0, 0}, {0, 0, 1}});
    GEO_OBJEKT* profile = line({{1, 0, 0}, {0, 1, 0}, {0, 2, 0}});
    GEO_OBJEKT* target = GEO(obj_create(CLS_GEO_OBJEKT));
    ASSERT_EQ(twin_lib.cursor_stack, nullptr);
    plain_set_point = reinterpret_cast<SlotFn_geo_set_point>(geo_class_desc[SLOT_geo_set_point].fn);
    OBJ_SET_SLOT(geo_class_desc, geo_set_point, note_set_point);
    busy_writes = quiet_writes = 0;
    int r = pol_sweep_points(path, profile, target);
    geo_class_desc[SLOT_geo_set_point].fn = reinterpret_cast<ObjSlot>(plain_set_point);
    ASSERT_EQ(r, 1);
    EXPECT_EQ(busy_writes, 6);
    EXPECT_EQ(quiet_writes, 0);
    EXPECT_EQ(twin_lib.cursor_stack, nullptr);
}

}  // namespace
