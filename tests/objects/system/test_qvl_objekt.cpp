// QVL_OBJEKT: unique names, partner links, copies, info text, locks and
// listeners, the base release.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/objects/objects_fixture.h"

namespace {

using BaseObject = ObjWorld;

TEST_F(BaseObject, NamesCountATrailingDigitUpOrAppendOne)
{
    // The rows build on each other, as each adds its name to the same world. "kugel" passes over 1
    // and 2, which are taken, and becomes kugel3. Counting up adds one to the character code, so
    // the 9 of "box9" turns into a colon. "BOX9" reaches "BOX:", also taken, and since a colon is
    // no digit a 1 is appended.
    const struct {
        const char *wanted, *got;
    } cases[] = {{"Kugel", "Kugel"},  {"Kugel", "Kugel1"}, {"Kugel", "Kugel2"}, {"kugel", "kugel3"}, {"LICHT", "LICHT"},
                 {"Licht", "Licht1"}, {"Box9", "Box9"},    {"box9", "box:"},    {"BOX9", "BOX:1"}};
    for (auto c : cases)
        EXPECT_STREQ(base(c.wanted)->name, c.got) << c.wanted;
}

// An object's own name is no rival of a new one: given again, in another
// case or cut from a longer text, it stays; the names of the other objects
// still count.
TEST_F(BaseObject, RenamingToTheOwnNameKeepsItAndOthersStillCount)
{
    QVL_OBJEKT* a = base("Wuerfel");
    QVL_OBJEKT* b = base("Kugel");
    // 31 characters are the longest name that is stored, so w31 + "x" is cut back to the name c
    // already has.
    const std::string w31(31, 'w');
    QVL_OBJEKT* c = base(w31.c_str());
    // The order matters. Once a has become kugel1, b cannot take KUGEL1 and moves on to KUGEL2.
    const struct {
        QVL_OBJEKT* object;
        std::string wanted, got;
    } cases[] = {
        {a, "Wuerfel", "Wuerfel"}, {a, "WUERFEL", "WUERFEL"}, {a, "kugel", "kugel1"}, {a, "kugel1", "kugel1"},
        {b, "Kugel", "Kugel"},     {b, "KUGEL1", "KUGEL2"},   {c, w31 + "x", w31},
    };
    for (const auto& k : cases) {
        obj_set_name(k.object, k.wanted.c_str());
        EXPECT_EQ(k.object->name, k.got) << k.wanted;
    }
}

TEST_F(BaseObject, LongNamesAreComparedAsStored)
{
    std::string forty(40, 'a');
    QVL_OBJEKT* a = base(forty.c_str());
    QVL_OBJEKT* b = base(forty.c_str());
    EXPECT_EQ(std::strlen(a->name), 31u);
    EXPECT_EQ(std::string(a->name), std::string(31, 'a'));
    EXPECT_EQ(std::strlen(b->name), 31u);
    EXPECT_STRNE(a->name, b->name);
    // names that differ only beyond the stored length
    QVL_OBJEKT* c = base((std::string(31, 'b') + "X").c_str());
    QVL_OBJEKT* d = base((std::string(31, 'b') + "Y").c_str());
    EXPECT_STRNE(c->name, d->name);
    QVL_OBJEKT* e = base((std::string(31, 'b') + "Z").c_str());
    EXPECT_STRNE(e->name, c->name);
    EXPECT_STRNE(e->name, d->name);
}

TEST_F(BaseObject, LongNamesAreCutBetweenWholeCharacters)
{
    const std::string ae = "\xc3\xa4", oe = "\xc3\xb6", ue = "\xc3\xbc";
    // Sixteen characters of two bytes each make 32 bytes. A cut at 31 would split the last one, so
    // 15 characters, or 30 bytes, are kept.
    std::string o16;
    for (int i = 0; i < 16; i++)
        o16 += oe;
    struct Case {
        std::string wanted, stored;
    } cases[] = {
        {std::string(30, 'a') + ae, std::string(30, 'a')},
        {o16, o16.substr(0, 30)},
        {std::string(29, 'e') + "\xe2\x82\xac", std::string(29, 'e')},
    };
    // The other two rows are 32 bytes long as well. The one with the two-byte character keeps 30
    // bytes, the one with the three-byte character 29, since neither character fits whole within
    // 31.
    for (const Case& c : cases) {
        QVL_OBJEKT* o = base(c.wanted.c_str());
        EXPECT_EQ(std::string(o->name), c.stored) << c.wanted;
    }
    // A full-length name that is taken gets its number without splitting
    // the last character.
    std::string full = std::string(29, 'c') + ue;
    // The name is exactly 31 bytes long, 29 letters and one character of two bytes. The second
    // object needs room for a digit, so the whole character gives way and 30 bytes remain.
    QVL_OBJEKT* first = base(full.c_str());
    QVL_OBJEKT* second = base(full.c_str());
    EXPECT_EQ(std::string(first->name), full);
    EXPECT_EQ(std::string(second->name), std::string(29, 'c') + "1");
}

std::vector<QVL_OBJEKT*> told_added, told_renamed;
// The two listeners answer differently, 1 here and 0 for the renaming, so that the result of
// obj_set_name shows whose answer it passes on.
int remember_added(QVL_OBJEKT* o) { return told_added.push_back(o), 1; }
int remember_renamed(QVL_OBJEKT* o) { return told_renamed.push_back(o), 0; }

TEST_F(BaseObject, NamingTellsTheShellExceptForSecretObjects)
{
    told_added.clear(), told_renamed.clear();
    shell_svc.mgr_add_object_icons = remember_added;
    shell_svc.mgr_object_renamed = remember_renamed;
    // Created without a name, so the first obj_set_name counts as adding the object and the second
    // as renaming it.
    QVL_OBJEKT* a = base();
    EXPECT_EQ(obj_set_name(a, "A"), 1);
    EXPECT_EQ(obj_set_name(a, "B"), 0);  // the shell's answer
    QVL_OBJEKT* s = base();
    // The flag has to be set before the name is given, otherwise the shell would be told about the
    // object.
    obj_set_secret(s);
    EXPECT_EQ(obj_set_name(s, "S"), 1);
    EXPECT_EQ(told_added, std::vector<QVL_OBJEKT*>{a});
    EXPECT_EQ(told_renamed, std::vector<QVL_OBJEKT*>{a});
}

TEST_F(BaseObject, LinksAreMutual)
{
    QVL_OBJEKT *a = base("a"), *b = base("b"), *c = base("c");
    EXPECT_EQ(obj_link(a, b), 1);
    EXPECT_TRUE(obj_is_linked(a, b) && obj_is_linked(b, a));
    EXPECT_EQ(a->partner_count, 1);
    EXPECT_EQ(b->partner_count, 1);
    // Linking again from the other side must not add a second entry; the counter and the list are
    // both checked, as they are kept separately.
    EXPECT_EQ(obj_link(b, a), 1);
    EXPECT_EQ(a->partner_count, 1);
    EXPECT_EQ(list_count(b->partners), 1);
    EXPECT_EQ(obj_unlink(b, a), 1);
    EXPECT_EQ(a->partner_count + b->partner_count, 0);
    EXPECT_EQ(a->partners, nullptr);
    obj_link(a, b), obj_link(a, c);
    EXPECT_EQ(obj_unlink_all(a), 1);
    EXPECT_FALSE(obj_is_linked(b, a) || obj_is_linked(c, a));
    // deleting an object unlinks it from its partners
    obj_link(b, c);
    obj_delete(b);
    EXPECT_EQ(c->partner_count, 0);
    EXPECT_EQ(c->partners, nullptr);
}

TEST_F(BaseObject, CopyTakesNextNameSecretFlagAndPartners)
{
    QVL_OBJEKT *a = base("Teil"), *p = base("p"), *t = base();
    obj_set_secret(a);
    obj_link(a, p);
    EXPECT_EQ(obj_copy_to(a, t), 1);
    EXPECT_STREQ(t->name, "Teil1");
    EXPECT_EQ(obj_is_secret(t), 1);
    EXPECT_EQ(obj_is_linked(t, p), 1);
    // The partner p now counts both the original and the copy.
    EXPECT_EQ(p->partner_count, 2);
    EXPECT_EQ(obj_equals(a, t), 0);
    EXPECT_EQ(obj_equals(a, a), 1);
    // An object of another class is not equal either.
    EXPECT_EQ(obj_equals(a, &GEO(obj_create(CLS_GEO_OBJEKT))->obj), 0);
}

TEST_F(BaseObject, InfoTextOfAGeometricObject)
{
    GEO_OBJEKT* g = geo("Box");
    char* t = obj_info_text(&g->obj);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "Objekt-Art : GEO_OBJEKT\nName  : Box\n#Pts   :0\n");
    // The text belongs to the caller, who has to free it.
    std::free(t);
    QVL_OBJEKT* b = base("Box");
    // The line with the point count belongs to the geometric class and is missing here. The name
    // is Box1 because the first object holds Box.
    t = obj_info_text(b);
    EXPECT_STREQ(t, "Objekt-Art : QVL_OBJEKT\nName  : Box1\n");
    std::free(t);
}

std::vector<std::pair<int, QVL_OBJEKT*>> heard;
void listener_a(QVL_OBJEKT* o) { heard.push_back({1, o}); }
void listener_b(QVL_OBJEKT* o) { heard.push_back({2, o}); }

TEST_F(BaseObject, LocksAndListeners)
{
    heard.clear();
    obj_add_listener(listener_a);
    obj_add_listener(listener_b);
    QVL_OBJEKT* o = base("o");
    // Two different holders; a lock belongs to the value it was taken with.
    const intptr_t A = 100, B = 200;
    EXPECT_EQ(obj_lock(o, A, 1), 1);
    EXPECT_EQ(obj_lock(o, B, 1), 0);
    // The modes are compared bit by bit: a lock with mode 1 blocks another holder's request for 1
    // but not for 2. Its owner is not blocked.
    EXPECT_EQ(obj_lock_allows(o, B, 2), 1);
    EXPECT_EQ(obj_lock_allows(o, B, 1), 0);
    EXPECT_EQ(obj_lock_allows(o, A, 1), 1);
    EXPECT_EQ(obj_lock(o, A, 6), 1);  // the owner replaces the mode
    // Mode 6 consists of the bits 2 and 4, so a request for 1 no longer meets the lock.
    EXPECT_EQ(obj_lock_allows(o, B, 1), 1);
    EXPECT_EQ(obj_unlock(o, B), 0);
    EXPECT_EQ(obj_unlock(o, A), 1);
    EXPECT_EQ(obj_lock_allows(o, B, 0xFFFF), 1);
    // newest listener first, once per successful lock and unlock
    ASSERT_EQ(heard.size(), 6u);
    EXPECT_EQ(heard[0].first, 2);
    EXPECT_EQ(heard[1].first, 1);
    EXPECT_EQ(heard[0].second, o);
}

// A class derived from QVL_OBJEKT whose release needs its own field after
// the base release has run.
struct Tagged {
    // Must stay the first member, because the functions below cast between QVL_OBJEKT and Tagged
    // pointers.
    QVL_OBJEKT obj;
    int tag;
};
ObjectClass tagged_desc[OBJ_BASE_WORDS];
int seen_tag;
// The full size, not that of the base, so that the tag is part of the record which init clears.
int tagged_size(QVL_OBJEKT*) { return sizeof(Tagged); }
QVL_OBJEKT* tagged_alloc() { return static_cast<QVL_OBJEKT*>(std::malloc(sizeof(Tagged))); }
// Runs the base release through the one-shot parent override and reads the tag only afterwards.
// That works as long as the base release neither frees the record nor clears more than its own
// part.
int tagged_release(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_QVL_OBJEKT);
    int r = obj_release(o);
    seen_tag = reinterpret_cast<Tagged*>(o)->tag;
    return r;
}

TEST_F(BaseObject, BaseReleaseClearsOnlyTheBasePart)
{
    obj_cls_inherit(tagged_desc);
    OBJ_SET_SLOT(tagged_desc, obj_allocate, tagged_alloc);
    OBJ_SET_SLOT(tagged_desc, obj_get_record_size, tagged_size);
    OBJ_SET_SLOT(tagged_desc, obj_release, tagged_release);
    // The test class takes over the table entry of this id, so obj_create and dispatch use
    // tagged_desc for it.
    ClassTable[CLS_GRUND_MAT] = tagged_desc;
    QVL_OBJEKT* o = obj_create(CLS_GRUND_MAT);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(reinterpret_cast<Tagged*>(o)->tag, 0);  // init cleared the whole record
    obj_set_name(o, "T");
    // A value other than zero, so that a release clearing too much would show.
    reinterpret_cast<Tagged*>(o)->tag = 77;
    seen_tag = 0;
    // Released but not deleted, so the memory is still there and the fields can be read below.
    EXPECT_EQ(obj_release(o), 1);
    EXPECT_EQ(seen_tag, 77);
    EXPECT_STREQ(o->name, "");
    // The class id outlives the release.
    EXPECT_EQ(o->class_id, static_cast<uint32_t>(CLS_GRUND_MAT));
}

}  // namespace
