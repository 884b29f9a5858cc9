// Class system: registration, dispatch with the one-shot parent override,
// creation and its failures, type tests and names.
#include <cstdlib>
#include <cstring>

#include "tests/objects/objects_fixture.h"

namespace {

// A class derived from GEO_OBJEKT under id 3, with its own record size.
ObjectClass drei_desc[GEO_WORDS];
// Counts the calls of the derived slot, so a test can tell them from calls that went to the
// parent.
int drei_size_calls;
// 4242 matches the allocation in register_drei and differs from the size of a GEO_OBJEKT, so the
// result shows which class answered.
int drei_size(QVL_OBJEKT*) { return drei_size_calls++, 4242; }
int geo_parent_size(QVL_OBJEKT* o)
{
    // Sends the next dispatch to GEO_OBJEKT. Without it the call below would come straight back to
    // this function and recurse without end.
    obj_call_parent(CLS_GEO_OBJEKT);
    return obj_get_record_size(o);
}

void register_drei(SlotFn_obj_get_record_size size)
{
    // Inheriting comes first, because it copies the parent's words over the descriptor and would
    // wipe out slots set earlier.
    geo_cls_inherit(drei_desc);
    OBJ_SET_SLOT(drei_desc, obj_allocate, []() { return static_cast<QVL_OBJEKT*>(std::malloc(4242)); });
    OBJ_SET_SLOT(drei_desc, obj_get_record_size, size);
    // The table refers to drei_desc itself, so a slot changed later takes effect without
    // registering again.
    ClassTable[CLS_DREI_OBJEKT] = drei_desc;
}

using ClassSystem = ObjWorld;

TEST_F(ClassSystem, InheritCopiesWordsAndNamesTheParent)
{
    register_drei(drei_size);
    // Word 0 holds the parent descriptor, not a function; the function words follow it.
    EXPECT_EQ(drei_desc[0].parent, geo_class_desc);
    EXPECT_EQ(drei_desc[SLOT_geo_draw].fn, geo_class_desc[SLOT_geo_draw].fn);
    ObjectClass base_child[OBJ_BASE_WORDS] = {};
    obj_cls_inherit(base_child);
    EXPECT_EQ(base_child[0].parent, qvl_class_desc);
    EXPECT_EQ(base_child[SLOT_obj_set_name].fn, qvl_class_desc[SLOT_obj_set_name].fn);
}

TEST_F(ClassSystem, SetSlotByBaseIndexAndGeometricMessage)
{
    ObjectClass d[GEO_WORDS] = {};
    ObjSlot f = reinterpret_cast<ObjSlot>(+[]() {});
    // The index counts functions, not words: index 0 fills word 1, just behind the parent. Indexes
    // -1 and 26 are refused.
    EXPECT_EQ(obj_cls_set_slot(d, 0, f), 1);
    EXPECT_EQ(d[1].fn, f);
    EXPECT_EQ(obj_cls_set_slot(d, 26, f), 0);
    EXPECT_EQ(obj_cls_set_slot(d, -1, f), 0);
    // message -> word, from the word table
    const struct {
        // Word 0 in this table means that the message has no slot. It cannot be mistaken for a
        // real one, as word 0 is the place of the parent.
        int msg, word;
    } cases[] = {{0, 27}, {7, 28}, {57, 38}, {21, 52}, {81, 103}, {83, 109}, {46, 0}, {47, 0}, {84, 0}};
    for (auto c : cases)
        EXPECT_EQ(geo_slot_of_message(c.msg), c.word) << c.msg;
    geo_cls_set_slot(d, 57, f);
    EXPECT_EQ(d[38].fn, f);
    // A message without a slot must not write at all; storing to word 0 would overwrite the
    // parent. The whole descriptor is therefore compared byte by byte.
    ObjectClass before[GEO_WORDS];
    std::memcpy(before, d, sizeof d);
    geo_cls_set_slot(d, 46, f);
    geo_cls_set_slot(d, 90, f);
    EXPECT_EQ(std::memcmp(before, d, sizeof d), 0);
}

// A class's own words: emptied from first to end, then filled in order;
// more functions than words change nothing. One own slot by its index.
TEST_F(ClassSystem, OwnSlotsFilledInWordOrder)
{
    ObjSlot f = reinterpret_cast<ObjSlot>(+[]() {}), g = reinterpret_cast<ObjSlot>(+[](int) {});
    ObjSlot old = reinterpret_cast<ObjSlot>(+[](float) {});
    ObjectClass d[8];
    for (ObjectClass& w : d)
        w.fn = old;
    // The end word is exclusive. Of words 2 to 5 the first two get f and g, 4 and 5 are emptied,
    // and 6 keeps its old function.
    EXPECT_EQ(obj_cls_set_own_slots(d, 2, 6, {f, g}), 1);
    const ObjSlot want[8] = {old, old, f, g, nullptr, nullptr, old, old};
    for (int w = 0; w < 8; w++)
        EXPECT_EQ(d[w].fn, want[w]) << w;
    // From 5 to 6 there is room for one function only. Two are refused before anything is emptied,
    // so word 5 keeps its old content too.
    EXPECT_EQ(obj_cls_set_own_slots(d, 5, 6, {g, f}), 0);
    for (int w = 0; w < 8; w++)
        EXPECT_EQ(d[w].fn, want[w]) << w;

    // With three own words from word 3, index 2 lands in word 5 and index 3 is past the end. The
    // -1 in the word column matches no word, so there all eight must stay old.
    const struct {
        int index, ok, word;
    } cases[] = {{0, 1, 3}, {2, 1, 5}, {3, 0, -1}, {-1, 0, -1}};
    for (auto c : cases) {
        for (ObjectClass& w : d)
            w.fn = old;
        EXPECT_EQ(obj_cls_set_own_slot(d, 3, 3, c.index, f), c.ok) << c.index;
        for (int w = 0; w < 8; w++)
            EXPECT_EQ(d[w].fn, w == c.word ? f : old) << c.index << " word " << w;
    }
}

TEST_F(ClassSystem, ParentOverrideIsConsumedByTheNextDispatch)
{
    register_drei(drei_size);
    QVL_OBJEKT* o = obj_create(CLS_DREI_OBJEKT);
    ASSERT_NE(o, nullptr);
    // Set back after the creation, so that only the calls made by this test are counted.
    drei_size_calls = 0;
    EXPECT_EQ(obj_get_record_size(o), 4242);
    // The override holds for one dispatch. The next call answers with the GEO_OBJEKT size and
    // clears it, the one after reaches drei_size again; that makes two counted calls out of three.
    obj_call_parent(CLS_GEO_OBJEKT);
    EXPECT_EQ(obj_get_record_size(o), static_cast<int>(sizeof(GEO_OBJEKT)));
    EXPECT_EQ(obj_parent_override, nullptr);
    EXPECT_EQ(obj_get_record_size(o), 4242);
    EXPECT_EQ(drei_size_calls, 2);
    // a slot body calling its parent
    OBJ_SET_SLOT(drei_desc, obj_get_record_size, geo_parent_size);
    EXPECT_EQ(obj_get_record_size(o), static_cast<int>(sizeof(GEO_OBJEKT)));
    // The derived size goes back in before the delete, in step with the 4242 bytes allocated.
    OBJ_SET_SLOT(drei_desc, obj_get_record_size, drei_size);
    obj_delete(o);
}

TEST_F(ClassSystem, WordsWithoutDispatchAreReachedThroughTheClass)
{
    QVL_OBJEKT* b = base("b");
    EXPECT_EQ(obj_class_slot(b, SLOT_obj_hash), qvl_class_desc[SLOT_obj_hash].fn);
    EXPECT_EQ(obj_class_slot(b, SLOT_geo_draw), nullptr);  // beyond the base words
    EXPECT_EQ(obj_record_hash(b), qvl_hash(b));
    GEO_OBJEKT* g = geo("g");
    EXPECT_NE(obj_class_slot(&g->obj, SLOT_geo_move_axis3), nullptr);
    // A word can be empty within the geometric range as well, and the answer is null just as it is
    // beyond the end.
    EXPECT_EQ(obj_class_slot(&g->obj, 81), nullptr);
}

TEST_F(ClassSystem, MissingDescriptorGivesMissingValueButOverrideStillCalls)
{
    GEO_OBJEKT* g = geo("G");
    // Written straight into the record, so that dispatch finds no descriptor. What comes back then
    // depends on the slot: -1, null or 0.
    g->obj.class_id = CLS_DRAGDROP;  // a class without descriptor
    EXPECT_EQ(geo_get_point_count(g), -1);
    EXPECT_EQ(geo_add_point(g), -1);
    EXPECT_EQ(geo_pick_point(g, 1, 0, 0, nullptr), -1);
    EXPECT_EQ(geo_get_father(g), nullptr);
    EXPECT_EQ(obj_prop_count(&g->obj), 0);
    // The override names the class whose descriptor is used, so the object's own class, which has
    // none, does not matter for this call.
    obj_call_parent(CLS_GEO_OBJEKT);
    EXPECT_EQ(geo_get_point_count(g), 0);
    // The real class goes back in, so that later dispatches on the object find their functions
    // again.
    g->obj.class_id = CLS_GEO_OBJEKT;
}

TEST_F(ClassSystem, ClassesWithoutDescriptorCannotBeCreated)
{
    base("A");
    for (int id : {0, 8, 9, 13, 19, 20, -1}) {
        EXPECT_EQ(obj_create(id), nullptr) << id;
        // Only A is in the world: a refused creation adds nothing.
        EXPECT_EQ(world_count(), 1);
    }
}

// Lets the GEO_OBJEKT init run to its end and only then reports failure, so obj_create has to take
// back whatever that init has already done.
int failing_init(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    obj_init(o);
    return 0;
}

TEST_F(ClassSystem, FailedInitLeavesTheWorldUnchanged)
{
    geo_cls_inherit(drei_desc);
    // Only the init is replaced; allocation and record size stay those of GEO_OBJEKT.
    OBJ_SET_SLOT(drei_desc, obj_init, failing_init);
    ClassTable[CLS_DREI_OBJEKT] = drei_desc;
    geo("A");
    int geos = list_count(geo_object_list);
    EXPECT_EQ(obj_create(CLS_DREI_OBJEKT), nullptr);
    EXPECT_EQ(world_count(), 1);
    EXPECT_EQ(list_count(geo_object_list), geos);
}

TEST_F(ClassSystem, IsAFollowsTheParentTable)
{
    // A bare record is enough here, because the test depends on nothing but its class_id.
    QVL_OBJEKT rec = {};
    rec.class_id = CLS_POL2D_OBJEKT;
    // The walk goes from the class itself up through its parents. Class 3 is no ancestor of this
    // one, although both derive from GEO_OBJEKT.
    for (int id : {6, 5, 2, 1})
        EXPECT_EQ(obj_is_a(&rec, id), 1) << id;
    EXPECT_EQ(obj_is_a(&rec, 3), 0);
    rec.class_id = CLS_TOOL;  // its own parent: the walk still ends
    EXPECT_EQ(obj_is_a(&rec, 1), 0);
    rec.class_id = 0;
    // Id 0 is no class, so it does not even count as itself.
    EXPECT_EQ(obj_is_a(&rec, 0), 0);
    rec.class_id = 25;
    EXPECT_EQ(obj_is_a(&rec, 1), 0);
}

TEST_F(ClassSystem, TypeNames)
{
    QVL_OBJEKT rec = {};
    char buf[64] = "x";
    rec.class_id = 18;
    EXPECT_EQ(obj_type_name(&rec, buf), 1);
    EXPECT_STREQ(buf, "Sequenz-Pfad");
    for (uint32_t id : {0u, 19u}) {
        rec.class_id = id;
        // The buffer starts with text, so the empty string afterwards shows that a failed lookup
        // clears it.
        std::strcpy(buf, "x");
        EXPECT_EQ(obj_type_name(&rec, buf), 0);
        EXPECT_STREQ(buf, "");
    }
    // Asked by id, 0 does have a name; only the question about a record of class 0 fails.
    EXPECT_EQ(obj_type_name_of(0, buf), 1);
    EXPECT_STREQ(buf, "Invalid");
}

TEST_F(ClassSystem, NewObjectsAreFoundFirst)
{
    QVL_OBJEKT* a = base("Kugel");
    QVL_OBJEKT* b = base("KUGEL");
    EXPECT_STREQ(b->name, "KUGEL1");
    QVL_OBJEKT* c = base();
    // Going round obj_set_name skips the check for unique names, which gives two objects whose
    // names differ only in case.
    std::strcpy(c->name, "kugel");  // same text in another case, set directly
    // With 0 the case is ignored, and the newest match c wins over a. With 1 the spelling counts,
    // so the older a is found.
    EXPECT_EQ(obj_find_by_name("KUGEL", 0), c);
    EXPECT_EQ(obj_find_by_name("Kugel", 1), a);
    // The stored name is "KUGEL1", so the exact search misses it while the search without case
    // finds b.
    EXPECT_EQ(obj_find_exact("kugel1"), nullptr);
    EXPECT_EQ(obj_find_by_name("kugel1", 0), b);
    char folded[16];
    // Only the ASCII letters are raised; the bytes of the umlaut pass through unchanged.
    obj_name_fold(folded, "aZ-9ü");
    EXPECT_STREQ(folded, "AZ-9ü");
}

}  // namespace
