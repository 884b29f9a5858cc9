// obj_editors_register: the classes' editor words as the modeler's classes
// have them, for classes registered before or after it, and every entry of
// the window-library table filled.
#include <gtest/gtest.h>

#include <cstring>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/bezier.h"
#include "object_editors/bezier_window.h"
#include "object_editors/drei_window.h"
#include "object_editors/editors.h"
#include "object_editors/kamera_window.h"
#include "object_editors/licht_window.h"
#include "object_editors/mat_window.h"
#include "object_editors/obj_window.h"
#include "object_editors/textur_mat_window.h"
#include "object_editors/textur_obj_window.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/classes/licht.h"
#include "objects/materials/nebel_objekt.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/classes/pol_objekt.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/register.h"
#include "objects/scene/scene_file.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"
#include "objects/system/tool_regs.h"

namespace {

// Class table, services and picture probe are global, so both ends of each test put them back. The
// pools are set up before the resets and freed after them, so the lists and trees stay available
// throughout.
class EditorsRegister : public ::testing::Test {
protected:
    void SetUp() override
    {
        list_pool_init();
        tree_pool_init();
        obj_classes_reset();
        shell_services_reset();
        tovak_services_reset();
        txm_picture_probe_reset();
        delhook_reset();
        pkl_reset();
        // The base descriptor is a static table: an earlier test's registration
        // left its requester there.
        qvl_class_desc[SLOT_obj_build_requester].fn = nullptr;
    }
    void TearDown() override
    {
        obj_classes_reset();
        tovak_services_reset();
        shell_services_reset();
        txm_picture_probe_reset();
        pkl_reset();
        tree_pool_free();
        list_pool_free();
    }
    // Reads the raw entry from the class table, so that it can be compared by address without
    // creating an object or calling the requester.
    static ObjSlot requester(int id) { return ClassTable[id][SLOT_obj_build_requester].fn; }
};

// Turns a requester into the table's slot type, since entries of the table and functions can only
// be compared in the same type.
#define REQ(fn) OBJ_SLOT_FN(obj_build_requester, fn)

TEST_F(EditorsRegister, EveryClassGetsTheRequesterOfItsOwnOrOfTheClassItWasCopiedFrom)
{
    ASSERT_EQ(obj_register_classes(), 1);
    ASSERT_EQ(obj_editors_register(), 1);
    // Classes without an editor of their own are listed with the requester they inherit: the
    // geometric object and both polygon classes end up with qvl_build_requester.
    const struct {
        int id;
        ObjSlot fn;
    } want[] = {
        {CLS_QVL_OBJEKT, REQ(qvl_build_requester)},    {CLS_GEO_OBJEKT, REQ(qvl_build_requester)},
        {CLS_DREI_OBJEKT, REQ(drei::build_requester)}, {CLS_BEZIER, REQ(bez_build_requester)},
        {CLS_POL_OBJEKT, REQ(qvl_build_requester)},    {CLS_POL2D_OBJEKT, REQ(qvl_build_requester)},
        {CLS_GRUND_MAT, REQ(mat_build_requester)},     {CLS_OBERFL_MAT, REQ(surf_build_requester)},
        {CLS_NEBEL, REQ(nebel_build_requester)},       {CLS_KAMERA, REQ(kam_build_requester)},
        {CLS_LICHT, REQ(licht_build_requester)},       {CLS_TEXTUR_MAT, REQ(txm_build_requester)},
        {CLS_TEXTUR_OBJ, REQ(txo_build_requester)},
    };
    for (const auto& w : want)
        EXPECT_EQ(requester(w.id), w.fn) << w.id;
    EXPECT_EQ(ClassTable[CLS_LICHT][SLOT_obj_prop_begin].fn, OBJ_SLOT_FN(obj_prop_begin, licht_prop_begin));
    EXPECT_EQ(ClassTable[CLS_LICHT][SLOT_obj_prop_end].fn, OBJ_SLOT_FN(obj_prop_end, licht_prop_end));
    // Other classes keep the geometric object's property edits.
    EXPECT_EQ(ClassTable[CLS_KAMERA][SLOT_obj_prop_begin].fn, geo_class_desc[SLOT_obj_prop_begin].fn);

    // A second registration changes nothing.
    ObjectClass before[CLS_COUNT][OBJ_BASE_WORDS];
    for (int id = 1; id < CLS_COUNT; id++)
        if (ClassTable[id])
            std::memcpy(before[id], ClassTable[id], sizeof before[id]);
    ASSERT_EQ(obj_editors_register(), 1);
    for (int id = 1; id < CLS_COUNT; id++) {
        if (!ClassTable[id])
            continue;
        EXPECT_EQ(std::memcmp(before[id], ClassTable[id], sizeof before[id]), 0) << id;
    }
}

// Registers only the two base classes before the editors, so the later classes can get a requester
// solely by copying their parent's descriptor when they are initialised.
TEST_F(EditorsRegister, ClassesRegisteredAfterwardsCopyTheirParentsRequester)
{
    obj_class_init();
    geo_class_init();
    ASSERT_EQ(obj_editors_register(), 1);
    pol_class_init();
    pol2d_class_init();
    mat_class_init();
    nebel_class_init();
    EXPECT_EQ(requester(CLS_POL_OBJEKT), REQ(qvl_build_requester));
    EXPECT_EQ(requester(CLS_POL2D_OBJEKT), REQ(qvl_build_requester));
    // A class with an editor of its own gets it only from a registration after it.
    EXPECT_EQ(requester(CLS_NEBEL), REQ(qvl_build_requester));
    // The second pass finds the material classes present and replaces the copied entry: CLS_NEBEL
    // goes from qvl_build_requester to nebel_build_requester.
    ASSERT_EQ(obj_editors_register(), 1);
    EXPECT_EQ(requester(CLS_GRUND_MAT), REQ(mat_build_requester));
    EXPECT_EQ(requester(CLS_NEBEL), REQ(nebel_build_requester));
}

TEST_F(EditorsRegister, EveryWindowCallIsInstalled)
{
    // The table is all function pointers: each entry differs from the
    // empty slot it was before the editors were registered.
    static_assert(sizeof(TovakServices) % sizeof(void (*)(void)) == 0);
    // SetUp has just reset the services, so this copy holds the empty entries. It must be taken
    // before the registration, or the table would be compared with itself.
    TovakServices neutral = tovak_svc;
    ASSERT_EQ(obj_editors_register(), 1);
    const size_t n = sizeof(TovakServices) / sizeof(void (*)(void));
    // Walks the table as an array of function pointers, so a newly added entry is covered without
    // touching this test. With pointers of 8 bytes, entry 3 is read at offset 24. memcpy avoids
    // reading the struct through a pointer of another type.
    for (size_t i = 0; i < n; i++) {
        void (*a)(void), (*b)(void);
        std::memcpy(&a, reinterpret_cast<const char*>(&neutral) + i * sizeof a, sizeof a);
        std::memcpy(&b, reinterpret_cast<const char*>(&tovak_svc) + i * sizeof b, sizeof b);
        EXPECT_NE(a, b) << "entry " << i;
    }
    // The notice hook and the picture probe live outside the window table, so the loop above does
    // not reach them and they are checked one by one.
    EXPECT_EQ(bez_notice, &bez_show_notice);
    EXPECT_NE(txm_picture_probe.cmap_open_read, nullptr);
    EXPECT_NE(txm_picture_probe.error_text, nullptr);
}

}  // namespace
