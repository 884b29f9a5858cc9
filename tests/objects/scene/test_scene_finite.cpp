// Numbers that are not finite in a scene file: every float the reader takes
// (points, frames, the fields of textures, materials, fog, cameras, lights,
// and the constants, values and times of a sequence's tracks) makes the
// file a damaged one, wherever it stands, through every read entry point;
// the scene in memory stays as it was.
#include <functional>

#include "tests/objects/scene_fixture.h"

namespace {

using scenetest::Bytes;

constexpr uint32_t NONE = 0xFFFFFFFFu;

// Writes the floats of a file; the one numbered bad_at (from 0, in writing
// order) is written as the bit pattern bad.
struct Floats {
    int bad_at = -1;
    uint32_t bad = 0;
    int count = 0;
    Bytes& put(Bytes& b, std::initializer_list<float> values)
    {
        for (float v : values) {
            if (count++ == bad_at)
                b.u32(bad);
            else
                b.f32(v);
        }
        return b;
    }
    Bytes& repeat(Bytes& b, int n, float v)
    {
        for (int i = 0; i < n; i++)
            put(b, {v});
        return b;
    }
};

// The RGE1 (or RGEO) container: name, frame, n points, no material, no father.
Bytes container(Floats& fl, const char* id, const char* name, int n, bool old_form = false)
{
    Bytes robj, ksys, pktm, c;
    robj.str(name);
    fl.put(ksys, {1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1});
    pktm.u32(uint32_t(n));
    for (int i = 0; i < n; i++)
        fl.put(pktm, {float(i), float(i % 2), 0.5f});
    c.chunk("ROBJ", robj).chunk("KSYS", ksys).chunk("PKTM", pktm);
    if (old_form)
        c.u32(NONE);
    else
        c.u32(0);
    c.u32(NONE);
    Bytes out;
    return out.chunk(id, c);
}

Bytes gmat(Floats& fl, const char* name)
{
    Bytes robj, g;
    robj.str(name);
    g.chunk("ROBJ", robj);
    fl.put(g, {0.25f, 0.5f, 0.75f});
    return g;
}

Bytes surf(Floats& fl, const char* name)
{
    Bytes s;
    s.chunk("GMAT", gmat(fl, name));
    fl.put(s, {0.5f, 0.5f, 0, 0, 1.2f});
    s.u32(2);
    return fl.put(s, {0.3f, 0.7f});
}

Bytes texture_material(Floats& fl, bool with_table)
{
    Bytes t;
    t.chunk("SURF", surf(fl, "Kachel")).u32(0).str("holz.tif").str("");
    fl.put(t, {12.5f});
    if (with_table)
        for (int i = 0; i < 32; i++)
            t.u32(NONE);
    return t;
}

Bytes light(Floats& fl, int form)
{
    Bytes l = container(fl, "RGE1", "Lampe", 0);
    l.u32(1);
    fl.put(l, {1, 0.9f, 0.8f, 30});
    if (form == 3)
        fl.put(l, {1});
    if (form >= 2) {
        l.u32(1);
        for (int i = 0; i < 20; i++)
            l.u32(i < 2 ? 10 : 0);
        fl.repeat(l, 20, 0.5f);
    }
    return l;
}

// A line (identifier 0) and a sequence on it with one track of two keys.
Bytes sequence(Floats& fl, bool old_form)
{
    Bytes poly = container(fl, "RGE1", "Bahn", 2);
    poly.u32(0);
    Bytes seq;
    seq.str("Lauf").u32(0);
    if (!old_form)
        seq.u32(0).u32(NONE);
    seq.u16(1);
    Bytes track;
    track.u16(1).raw({'X'}).u32(2).u32(1).u32(0);
    fl.put(track, {0, 1, 0, 3, 2});  // constant, (value, time) twice
    seq.chunk("TRAC", track);
    Bytes out;
    return out.chunk("POLY", poly).chunk(old_form ? "SEQU" : "SEQ1", seq);
}

Bytes body(Floats& fl, const char* id)
{
    Bytes b;
    bool drei = std::string(id) == "DREI";
    b.raw(container(fl, drei ? "RGEO" : "RGE1", "Band", 3, drei).v);
    b.u32(1).u32(0).u32(1).u32(2).raw({0});
    if (std::string(id) == "DRE1")
        b.u16(0);
    if (!drei)
        b.u32(0);
    if (std::string(id) == "DRE2")
        b.u32(0);
    return b;
}

struct Case {
    const char* name;
    int chunks;  // top-level chunks
    std::function<Bytes(Floats&)> build;
    int kind;  // the class to read alone through scn_read_kinds; -1: through scn_read_kind_set
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"DREI", 1, [](Floats& fl) { return Bytes().chunk("DREI", body(fl, "DREI")); }, CLS_DREI_OBJEKT},
        {"DRE1", 1, [](Floats& fl) { return Bytes().chunk("DRE1", body(fl, "DRE1")); }, CLS_DREI_OBJEKT},
        {"DRE2", 1, [](Floats& fl) { return Bytes().chunk("DRE2", body(fl, "DRE2")); }, CLS_DREI_OBJEKT},
        {"POLY", 1, [](Floats& fl) { return Bytes().chunk("POLY", container(fl, "RGE1", "Bahn", 2).u32(1)); },
         CLS_POL_OBJEKT},
        {"POL2", 1, [](Floats& fl) { return Bytes().chunk("POL2", container(fl, "RGE1", "Umriss", 3).u32(0)); },
         CLS_POL2D_OBJEKT},
        {"RBEZ", 1,
         [](Floats& fl) {
             return Bytes().chunk("RBEZ", container(fl, "RGE1", "Haut", 4).u32(2).u32(2).u32(4).u32(4).u32(6).u32(0));
         },
         CLS_BEZIER},
        {"TXO1", 1,
         [](Floats& fl) {
             Bytes t = container(fl, "RGE1", "Projektion", 0);
             t.u32(0);
             fl.put(t, {0, 0, 1, 1});
             fl.repeat(t, 20, 0.25f);
             return Bytes().chunk("TXO1", t.u32(10).u32(10).u32(NONE));
         },
         CLS_TEXTUR_OBJ},
        {"GMAT", 1, [](Floats& fl) { return Bytes().chunk("GMAT", gmat(fl, "Grund")); }, -1},
        {"SURF", 1, [](Floats& fl) { return Bytes().chunk("SURF", surf(fl, "Stahl")); }, -1},
        {"NEBL", 1,
         [](Floats& fl) {
             Bytes n;
             n.chunk("GMAT", gmat(fl, "Dunst")).u32(3);
             fl.put(n, {0.2f, 0.7f, 4, 1});
             return Bytes().chunk("NEBL", n.u32(2));
         },
         -1},
        {"TXMA", 1, [](Floats& fl) { return Bytes().chunk("TXMA", texture_material(fl, false)); }, -1},
        {"TXM1", 1, [](Floats& fl) { return Bytes().chunk("TXM1", texture_material(fl, true)); }, -1},
        {"RKAM", 1,
         [](Floats& fl) {
             Bytes c = container(fl, "RGE1", "Auge", 0);
             return Bytes().chunk("RKAM", fl.put(c, {40}));
         },
         CLS_KAMERA},
        {"RKA1", 1,
         [](Floats& fl) {
             Bytes c = container(fl, "RGE1", "Auge", 0);
             return Bytes().chunk("RKA1", fl.put(c, {40}).u32(NONE));
         },
         CLS_KAMERA},
        {"RKA2", 1,
         [](Floats& fl) {
             Bytes c = container(fl, "RGE1", "Auge", 0);
             fl.put(c, {40}).u32(NONE).u32(1);
             for (int i = 0; i < 10; i++)
                 c.u32(0);
             return Bytes().chunk("RKA2", fl.repeat(c, 10, 2));
         },
         CLS_KAMERA},
        {"LGH1", 1, [](Floats& fl) { return Bytes().chunk("LGH1", light(fl, 1)); }, CLS_LICHT},
        {"LGH2", 1, [](Floats& fl) { return Bytes().chunk("LGH2", light(fl, 2)); }, CLS_LICHT},
        {"LGH3", 1, [](Floats& fl) { return Bytes().chunk("LGH3", light(fl, 3)); }, CLS_LICHT},
        {"SEQU", 2, [](Floats& fl) { return sequence(fl, true); }, CLS_POL_OBJEKT},
        {"SEQ1", 2, [](Floats& fl) { return sequence(fl, false); }, CLS_POL_OBJEKT},
    };
    return all;
}

class SceneFinite : public SceneWorld {
protected:
    QVL_OBJEKT* camera = nullptr;

    // The scene in memory before each read: the ambient light, a camera and
    // the name of the scene file read last.
    void fresh_scene()
    {
        clear_world(true);
        std::strcpy(scn_current_name, "vorher.q3");
        camera = named(CLS_KAMERA, "Kamera");
        kam_set_opening_angle(GEO(camera), 55.0f);
        Vec3 to = {4, 5, 6};
        geo_move_by(GEO(camera), &to);
    }

    // What the reader may change of the scene in memory: the objects, the
    // sequences, the ambient light's colour and the camera's values.
    struct State {
        std::vector<QVL_OBJEKT*> objects;
        std::vector<float> values;
        bool operator==(const State&) const = default;
    };
    State state()
    {
        State s{objects_oldest_first(), {float(list_count(seq_list()))}};
        float rgb[3] = {};
        mat_get_colour(ambient, rgb);
        s.values.insert(s.values.end(), rgb, rgb + 3);
        float angle = 0;
        kam_get_opening_angle(GEO(camera), &angle);
        Vec3 origin;
        geo_get_world_origin(GEO(camera), &origin);
        s.values.insert(s.values.end(), {angle, origin.x, origin.y, origin.z});
        return s;
    }

    // Reads the file through the entry point: 1 or 0, with the code.
    int read(int entry, const Case& c, uint32_t* code)
    {
        if (entry == 0)
            return scn_read_scene(path.c_str(), code, 1);
        if (c.kind < 0)
            return scn_read_kind_set(path.c_str(), code);
        const int kinds[1] = {c.kind};
        return scn_read_kinds(path.c_str(), code, 1, kinds);
    }
};

TEST_F(SceneFinite, EveryFloatThatIsNotFiniteMakesTheFileDamaged)
{
    const uint32_t patterns[] = {0x7FC00000u, 0xFFC00001u, 0x7F800001u, 0x7F800000u, 0xFF800000u};
    for (const Case& c : cases()) {
        Floats all;
        Bytes chunks = c.build(all);
        ASSERT_GT(all.count, 0) << c.name;
        // Read whole, through both entry points, the file is taken.
        for (int entry = 0; entry < 2; entry++) {
            fresh_scene();
            scenetest::write_bytes(path, scenetest::scene_file(uint32_t(c.chunks), chunks));
            uint32_t code = 99;
            EXPECT_EQ(read(entry, c, &code), 1) << c.name << " entry " << entry;
            EXPECT_EQ(code, uint32_t(SCN_OK)) << c.name;
            seq_free_all();
        }
        // Each float in turn, as each of the patterns in turn (the floats of
        // one field take different patterns), through both entry points.
        for (int at = 0; at < all.count; at++)
            for (int entry = 0; entry < 2; entry++) {
                const uint32_t bad = patterns[size_t(at + entry) % std::size(patterns)];
                SCOPED_TRACE(std::string(c.name) + " float " + std::to_string(at) + " pattern " + std::to_string(bad) +
                             " entry " + std::to_string(entry));
                fresh_scene();
                State before = state();
                Floats fl{at, bad};
                scenetest::write_bytes(path, scenetest::scene_file(uint32_t(c.chunks), c.build(fl)));
                uint32_t code = 99;
                EXPECT_EQ(read(entry, c, &code), 0);
                EXPECT_EQ(code, uint32_t(SCN_ERR_IO));
                EXPECT_TRUE(state() == before);
                EXPECT_STREQ(scn_current_name, "vorher.q3");
            }
    }
}

}  // namespace
