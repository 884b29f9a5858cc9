// The object command table: its commands, argument and object checks.
#include <cstring>
#include <string>

#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/classes/pol_objekt.h"
#include "tests/objects/objects_fixture.h"

namespace {

// Fixture that calls the handlers straight from the command table. A test passes its arguments as
// text, run converts them by the type letters of the slot, and msg and err keep what the last
// command reported.
class ObjectCommands : public ObjWorld {
protected:
    char msg[CMD_MSG_SIZE] = "";
    int err = 0;
    void SetUp() override
    {
        ObjWorld::SetUp();
        ASSERT_EQ(cmd_register_commands(), 1);
        // The PKL commands are checked against the list in pkl_main_id, so each test gets a new
        // one.
        pkl_main_id = pkl_new();
    }
    // Runs a command with text, integer and float arguments as its letters say.
    int run(const char* name, std::initializer_list<const char*> words)
    {
        int slot = cmd_find_slot(cmd_object_table, name);
        const CommandSlot& s = cmd_object_table->slots[slot];
        // A slot without a name means that the command is not in the table. The answer -99 differs
        // from the 0 and 1 of the handlers, so a misspelt command cannot pass for a refused one.
        if (!s.name)
            return -99;
        // The three arrays share the argument's position as index, and args points into the other
        // two, so they must live until the handler returns. There is room for ten words, as many
        // as the ten type letters of PKL_ADD.
        void* args[10];
        int32_t ints[10];
        float reals[10];
        int i = 0;
        for (const char* w : words) {
            // A word beyond the type letters is passed on as text.
            char type = i < s.type_count ? s.types[i] : 'S';
            if (type == 'I')
                ints[i] = std::atoi(w), args[i] = &ints[i];
            else if (type == 'R')
                reals[i] = static_cast<float>(std::atof(w)), args[i] = &reals[i];
            else
                args[i] = const_cast<char*>(w);
            i++;
        }
        // Cleared before each call, so that the tests never see the message or error code of an
        // earlier command.
        msg[0] = 0;
        err = 0;
        // The number of words goes to the handler without a look at min_args; turning down too few
        // arguments is left to the handler.
        return s.handler(args, 0, i, &err, msg);
    }
};

TEST_F(ObjectCommands, TableHoldsTheCommands)
{
    EXPECT_EQ(cmd_object_table->count, 23);
    EXPECT_EQ(cmd_object_table->size, 57);
    // Two names for one command: both slots must lead to the same handler.
    const CommandSlot& m = cmd_object_table->slots[cmd_find_slot(cmd_object_table, "GEO_MOVE")];
    const CommandSlot& b = cmd_object_table->slots[cmd_find_slot(cmd_object_table, "GEO_BEWEGE")];
    EXPECT_EQ(m.handler, b.handler);
    // The letters are read together with their count: one text argument, then three floats.
    EXPECT_EQ(std::string(m.types, m.type_count), "SRRR");
    const CommandSlot& p = cmd_object_table->slots[cmd_find_slot(cmd_object_table, "PKL_ADD")];
    EXPECT_EQ(p.min_args, 0);
    EXPECT_EQ(p.type_count, 10);
}

TEST_F(ObjectCommands, LookupChecksNameClassAndLock)
{
    QVL_OBJEKT* b = base("Basis");
    GEO_OBJEKT* g = geo("Kiste");
    // An unknown name gives error 1, an object of the wrong class error 2. The message repeats the
    // name as it was typed, here "basis" for the object "Basis", which is found without regard to
    // case.
    EXPECT_EQ(run("GEO_MOVE", {"fehlt", "1", "2", "3"}), 0);
    EXPECT_STREQ(msg, "fehlt gibts nicht");
    EXPECT_EQ(err, 1);
    EXPECT_EQ(run("GEO_MOVE", {"basis", "1", "2", "3"}), 0);
    EXPECT_STREQ(msg, "basis &GEO_OBJEKT ist kein ");
    EXPECT_EQ(err, 2);
    // Holder 5 locks the object with mode 8192, and the move is refused until the same holder
    // unlocks it.
    obj_lock(&g->obj, 5, 8192);
    EXPECT_EQ(run("GEO_MOVE", {"KISTE", "1", "2", "3"}), 0);
    EXPECT_STREQ(msg, "Nicht erlaubt");
    obj_unlock(&g->obj, 5);
    EXPECT_EQ(run("GEO_MOVE", {"KISTE", "1", "2", "3"}), 1);
    EXPECT_EQ(run("GEO_BEWEGE", {"KISTE", "1", "2", "3"}), 1);
    // Both permitted moves add 3 to z, giving 6; the refused ones have left no trace.
    EXPECT_EQ(g->frame.origin.z, 6.0f);
    // GEO_SET places the object where GEO_MOVE shifts it, so x is 0 afterwards and not 2.
    EXPECT_EQ(run("GEO_SET", {"Kiste", "0", "0", "1"}), 1);
    EXPECT_EQ(g->frame.origin.x, 0.0f);
    EXPECT_EQ(run("GEO_SIZE", {"Kiste", "3"}), 1);
    EXPECT_EQ(g->frame.scale, 3.0f);
    // A quarter turn about axis 2 carries the x axis onto y, so its y component becomes 1. Axis 3
    // below is refused.
    EXPECT_EQ(run("GEO_ROT", {"Kiste", "2", "1.5707963"}), 1);
    EXPECT_NEAR(g->frame.x_axis.y, 1.0f, 1e-5);
    EXPECT_EQ(run("GEO_ROT", {"Kiste", "3", "1"}), 0);
    EXPECT_EQ(run("OBJ_DELETE", {"basis"}), 1);
    EXPECT_EQ(obj_find_by_name("Basis", 1), nullptr);
    (void)b;
}

TEST_F(ObjectCommands, PointNumbersAreChecked)
{
    GEO_OBJEKT* g = geo("Netz");
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(run("GEO_NEW_PT", {"Netz"}), 1);
    // Five points have the numbers 0 to 4, which makes 5 the first one too high.
    for (const char* bad : {"5", "-1"}) {
        EXPECT_EQ(run("GEO_SET_PT", {"Netz", bad, "1", "2", "3"}), 0) << bad;
        EXPECT_STREQ(msg, "Punktnr stimmt nicht");
    }
    EXPECT_EQ(run("GEO_SET_PT", {"Netz", "4", "1", "2", "3"}), 1);
    EXPECT_EQ(g->points.z[4], 3.0f);
    EXPECT_EQ(run("GEO_SET_PT", {"Netz", "4"}), 0);  // too few arguments
}

TEST_F(ObjectCommands, PlotBodyListByNames)
{
    GEO_OBJEKT *a = geo("a"), *c = geo("c");
    // The names are taken in order up to the first unknown one: a is already in the list when b
    // fails, and c is never reached.
    EXPECT_EQ(run("PKL_ADD", {"a", "b", "c"}), 0);
    EXPECT_STREQ(msg, "b gibts nicht");
    EXPECT_EQ(pkl_contains(pkl_main_id, a), 1);
    EXPECT_EQ(pkl_contains(pkl_main_id, c), 0);
    EXPECT_EQ(run("PKL_ADD", {}), 1);
    // PKL_NEU replaces the contents, so a drops out and c remains; PKL_SUB then leaves the list
    // empty.
    EXPECT_EQ(run("PKL_NEU", {"c"}), 1);
    EXPECT_EQ(pkl_contains(pkl_main_id, a), 0);
    EXPECT_EQ(run("PKL_SUB", {"c"}), 1);
    EXPECT_EQ(pkl_find(pkl_main_id)->object_count, 0);
    EXPECT_EQ(run("PKL_PLOT", {}), 1);
}

TEST_F(ObjectCommands, CreationAndLineCommands)
{
    EXPECT_EQ(run("DREI_KUGEL", {"Kugel", "1", "8", "8"}), 0);  // no body class registered
    EXPECT_STREQ(msg, "Kein Speicher");
    EXPECT_EQ(run("POL_NEU", {"Linie"}), 0);
    geo("Linie");
    EXPECT_EQ(run("POL_OPEN", {"Linie"}), 0);  // a GEO_OBJEKT is no line
    EXPECT_STREQ(msg, "Linie &POL_OBJEKT ist kein ");
    EXPECT_EQ(run("POL_CLOSE", {"Linie"}), 0);
    EXPECT_EQ(run("GEO_NEW_LINK", {"Linie", "L"}), 0);                     // GEO_OBJEKT has no links
    EXPECT_EQ(run("GEO_SET_LINK_POS", {"Linie", "L", "0", "0", "0"}), 1);  // find_link default 0
}

Vec3 box_centre;
float box_edges[3];
// Takes the place of the box builder and notes its arguments, so that the test can see what the
// command passed on.
int fake_box(GEO_OBJEKT*, const Vec3* c, float a, float b, float d)
{
    box_centre = *c;
    box_edges[0] = a, box_edges[1] = b, box_edges[2] = d;
    return 1;
}

TEST_F(ObjectCommands, LinesAndBodiesOfTheRegisteredClasses)
{
    mat_class_init();
    drei_class_init();
    pol_class_init();
    pol2d_class_init();
    ASSERT_EQ(run("POL_NEU", {"Linie"}), 1);
    // Names are unique without regard to case, so "linie" collides with "Linie" and is stored as
    // "linie1".
    ASSERT_EQ(run("POL2D_NEU", {"linie"}), 1);
    GEO_OBJEKT* line = GEO(obj_find_by_name("Linie", 1));
    GEO_OBJEKT* poly = GEO(obj_find_by_name("linie1", 1));  // the next free name
    ASSERT_NE(line, nullptr);
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(obj_get_type(&poly->obj), CLS_POL2D_OBJEKT);
    EXPECT_EQ(run("POL_CLOSE", {"Linie"}), 1);
    EXPECT_EQ(pol_is_closed(line), 1);
    EXPECT_EQ(run("POL_CLOSE", {"LINIE1"}), 1);  // a polygon is a line too
    EXPECT_EQ(pol_is_closed(poly), 1);
    EXPECT_EQ(run("POL_OPEN", {"linie"}), 1);
    EXPECT_EQ(pol_is_closed(line), 0);
    // Only the box builder is provided. The torus further down finds no builder, which is how its
    // failure is brought about.
    tool_svc.prim_build_box = fake_box;
    ASSERT_EQ(run("DREI_QUADER", {"Quader", "1", "2", "3"}), 1);
    QVL_OBJEKT* q = obj_find_by_name("Quader", 1);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(obj_get_type(q), CLS_DREI_OBJEKT);
    EXPECT_EQ(box_centre.x, 0.0f);
    // The three edges arrive in the order typed, 1, 2, 3, around a centre at the origin.
    EXPECT_EQ(box_edges[2], 3.0f);
    // the builder's failure is the command's, and no empty body stays behind
    int world = list_count(ObjectWorld);
    EXPECT_EQ(run("DREI_TORUS", {"Ring", "0.3", "1", "8", "8"}), 0);
    EXPECT_STREQ(msg, "Kein Speicher");
    EXPECT_EQ(obj_find_by_name("Ring", 1), nullptr);
    EXPECT_EQ(list_count(ObjectWorld), world);
}

}  // namespace
