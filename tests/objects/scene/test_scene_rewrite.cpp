// A scene read into the world the modeler starts with (a camera and the
// ambient light) and written back as the modeler saves it, and hands it to
// the renderer, gives the file's bytes again.
#include <filesystem>

#include "objects/system/services.h"
#include "tests/objects/scene_fixture.h"

using scenetest::read_bytes;

namespace {

uint32_t be32_at(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The bytes a body's triangle flags come back as: a body keeps a flag as
// round (1) or angular (0), so the 7 the generators give its round
// triangles is read, and written again, as 1.
std::vector<uint8_t> with_flags_as_kept(std::vector<uint8_t> b)
{
    for (size_t at = 12; at + 8 <= b.size();) {
        size_t payload = at + 8, end = payload + be32_at(b, at + 4);
        if (std::memcmp(&b[at], "DRE2", 4) == 0 && end <= b.size()) {
            size_t t_at = payload + 8 + be32_at(b, payload + 4);
            size_t t = be32_at(b, t_at);
            size_t flags = t_at + 4 + 12 * t;
            for (size_t i = 0; i < t && flags + i < end; i++)
                b[flags + i] = b[flags + i] ? 1 : 0;
        }
        at = end;
    }
    return b;
}

class SceneRewrite : public SceneWorld {
protected:
    std::string written = scenetest::temp_path("rewrite");
    std::string built = scenetest::temp_path("rewrite_built");

    void TearDown() override
    {
        remove(written.c_str());
        remove(built.c_str());
        SceneWorld::TearDown();
    }

    // The world after Projekt > Neu: the camera, then the ambient light.
    void modeler_world()
    {
        clear_world(false);
        named(CLS_KAMERA, "Kamera");
        ambient = named(CLS_GRUND_MAT, "Ambientes Licht");
        mat_ambient_light = ambient;
    }

    // Reads the file into the modeler's fresh world and saves the whole
    // world as the modeler does (oldest first, with the sequences).
    std::vector<uint8_t> rewritten(const std::string& file)
    {
        modeler_world();
        uint32_t code = 99;
        EXPECT_TRUE(scn_read_scene(file.c_str(), &code, 1)) << file << ": code " << code;
        ListNode* world = obj_world_oldest_first();
        EXPECT_TRUE(scn_save_scene(written.c_str(), &code, world)) << file << ": code " << code;
        list_free(world);
        return read_bytes(written);
    }
};

TEST_F(SceneRewrite, EveryScene)
{
    // A scene with one object of every kind, as the suite writes it.
    std::vector<QVL_OBJEKT*> scene = build_scene();
    scene.insert(scene.begin(), ambient);
    uint32_t code = 0;
    ASSERT_TRUE(write(built, scene, &code)) << code;

    std::vector<std::string> files = {QVL3_SAMPLE_SCENES_DIR "/beispiel.q3",
                                      QVL3_SAMPLE_SCENES_DIR "/beispiel_klein.q3", QVL3_SAMPLE_SCENES_DIR "/effekte.q3",
                                      built};
    // The fixtures made by hand are not scenes the suite writes: the one
    // there holds chunks no reader knows (skipped when read) and no ambient
    // light, which its own test covers.
    for (const auto& e : std::filesystem::directory_iterator(QVL3_FIXTURES))
        if (e.path().extension() == ".q3" && e.path().filename() != "empty_texture_binding.q3")
            files.push_back(e.path().string());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> original = read_bytes(file);
        ASSERT_GT(original.size(), 36u);
        std::vector<uint8_t> back = rewritten(file);
        EXPECT_EQ(back.size(), original.size());
        EXPECT_TRUE(back == with_flags_as_kept(original));
        // A scene read back from what was written is written alike.
        std::filesystem::copy_file(written, built + "2", std::filesystem::copy_options::overwrite_existing);
        EXPECT_TRUE(rewritten(built + "2") == back);
        remove((built + "2").c_str());
    }
}

}  // namespace
