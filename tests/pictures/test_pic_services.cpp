// The picture modules' service table: empty after a reset, and each wrapper
// safe with an empty slot, answering "not supported" or doing the picture
// modules' own work (the file routines of base).
#include "pictures/pic_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(PictureServices, EmptySlotsAnswerNotSupportedOrAskTheFileRoutines)
{
    pic_svc.gui_popup_choice = [](const char*, const char* const*, int) { return 2; };
    pic_services_reset();
    EXPECT_EQ(pic_svc.gui_popup_choice, nullptr);

    const std::string name = std::string(::testing::TempDir()) + "pic_services_probe.txt";
    std::remove(name.c_str());
    EXPECT_EQ(pic_svc_app_file_exists(name.c_str()), 0);
    FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fclose(f);
    EXPECT_EQ(pic_svc_app_file_exists(name.c_str()), 1);
    std::remove(name.c_str());

    int first = 9, count = 9;
    pic_svc_app_set_grey_ramp(&first, &count);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 0);
    const char* choices[] = {"a", "b"};
    EXPECT_EQ(pic_svc_gui_popup_choice("t", choices, 2), -1);
    EXPECT_EQ(pic_svc_animator_colour_step(16, 0), 0);
    pic_svc_app_set_ui_colours();
    pic_svc_dm_free_zbuffers();
    pic_svc_progress_open("t");
    pic_svc_progress_set(0.5);
    pic_svc_progress_close();
}
