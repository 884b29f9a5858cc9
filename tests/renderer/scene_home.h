// Test helper: the renderer as a scene-reading test starts from it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "renderer/settings.h"
#include "renderer/scene/store.h"
#include "scene_bytes.h"

// No scene, square pixels, a camera wanted, and the running test's own
// scratch folder as the renderer's home; returns that folder.
inline std::string fresh_scene_home()
{
    rnd_scn_delete();
    rnd_settings.display_ratio = rnd_settings.vertical_scale = 1.0f;
    rnd_scene.camera_needed = 1;
    std::string dir = test_scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    rnd_copy_text(rnd_settings.home_dir, sizeof rnd_settings.home_dir, dir.c_str());
    return dir;
}
