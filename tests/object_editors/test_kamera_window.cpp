// The "KAM" group of a camera's object window: sized for a focus toggle and
// a depth field, holding no gadgets.
#include "object_editors/kamera_window.h"
#include "object_editors/obj_window.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"
#include "objects_window_fixture.h"

namespace {

class CameraWindow : public ObjWindowWorld {
protected:
    void SetUp() override
    {
        ObjWindowWorld::SetUp();
        mat_class_init();
        kam_class_init();
        txm_class_init();
        txo_class_init();
        obj_editors_register();
    }
};

TEST_F(CameraWindow, TheKamGroupIsSizedForFocusAndDepthAndHoldsNoGadgets)
{
    GEO_OBJEKT* cam = GEO(obj_create(CLS_KAMERA));
    obj_set_name(&cam->obj, "Kamera");
    QVL_OBJEKT* o = &cam->obj;
    ASSERT_EQ(obj_window_open(o), 1);
    ASSERT_EQ(list_count(o->groups), 2);
    GadgetGroup* top = obj_find_gadget_group(o, "OBJEKT");
    GadgetGroup* kam = obj_find_gadget_group(o, "KAM");
    ASSERT_TRUE(top && kam);
    EXPECT_EQ(o->groups->next->data, reinterpret_cast<intptr_t>(kam));
    EXPECT_EQ(kam->gadgets, nullptr);
    EXPECT_EQ(obj_group_gadget(o, "KAM", 0), nullptr);
    EXPECT_EQ(kam->bottom, top->bottom + 5);
    int fw, fh, tw, th;
    tdraw_text_size(main_window, "Focus", &fw, &fh);
    tdraw_text_size(main_window, "Tiefen-Unschaerfe", &tw, &th);
    int own = fw * 4 / 3 + twin_border(main_window, 0) + 5 + tw * 6 / 5 + 5;
    EXPECT_EQ(kam->width, own > top->width ? own : top->width);
    EXPECT_EQ(kam_group_width(1000), 1000);  // a wider parent wins
    // The window holds the group; closing and deleting leave nothing behind.
    EXPECT_EQ(o->window->h, kam->bottom + twin_border(main_window, 1) + 10);
    obj_window_close(o);
    EXPECT_EQ(o->groups, nullptr);
    ASSERT_EQ(obj_window_open(o), 1);
    obj_delete(o);
}

}  // namespace
