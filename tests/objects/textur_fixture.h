// Fixture of the texture tests: the material classes, the camera and the
// texture classes, two texture folders on the paths and one texture material.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/list.h"
#include "base/tree.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/geo/pkl.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"
#include "objects/system/tool_regs.h"
#include "tests/objects/wire_drawing.h"
#include "test_folders.h"

namespace fs = std::filesystem;

// Builds a small world for texture tests and takes it down again. SetUp resets the global state,
// registers the classes and makes two folders, whose paths go into a list that txm_texture_paths
// shares; it then creates the material tm. Tests put files into the folders with touch, and
// TearDown empties the world before it frees the path list and deletes the folders.
class TexturFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        list_pool_init();
        tree_pool_init();
        obj_classes_reset();
        shell_services_reset();
        install_wire_drawing();
        pkl_reset();
        delhook_reset();
        txm_picture_probe_reset();
        obj_class_init();
        geo_class_init();
        mat_class_init();
        surf_class_init();
        txm_class_init();
        txo_class_init();
        kam_class_init();
        root = make_two_test_folders("qvl3_txm_", "a", "b", &dir_a, &dir_b);
        // The list stores bare character pointers, so dir_a and dir_b must not change while it is
        // in use.
        list_append(&paths, reinterpret_cast<intptr_t>(dir_a.c_str()));
        list_append(&paths, reinterpret_cast<intptr_t>(dir_b.c_str()));
        txm_texture_paths = paths;
        tm = obj_create(CLS_TEXTUR_MAT);
        ASSERT_NE(tm, nullptr);
    }
    void TearDown() override
    {
        while (ObjectWorld) {
            QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data);
            // An object that refuses deletion is unlinked by hand; otherwise the loop would meet
            // it at the head forever.
            if (!obj_delete(o))
                list_remove(&ObjectWorld, reinterpret_cast<intptr_t>(o));
        }
        // The global points at the same nodes as paths, so it is cleared before they are freed.
        txm_texture_paths = nullptr;
        list_free(paths);
        fs::remove_all(root);
        pkl_reset();
    }
    void touch(const std::string& dir, const char* name)
    {
        FILE* f = std::fopen((dir + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("x", f);
        std::fclose(f);
    }
    fs::path root;
    std::string dir_a, dir_b;
    ListNode* paths = nullptr;
    QVL_OBJEKT* tm = nullptr;
};
