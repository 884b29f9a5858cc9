// The modeler's table of the object model's shell services: installed whole,
// every slot filled; the picture services answer for the modeler.
#include "modeler/app/shell_services.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "modeler/state/app_state.h"
#include "modeler/app/app_pictures.h"
#include "objects/system/services.h"
#include "pictures/pic_services.h"

TEST(ModelerShellServices, InstallFillsEverySlot)
{
    shell_services_reset();
    shell_services_install();
    void (*slots[SHELL_SERVICE_SLOTS])();
    std::memcpy(slots, &shell_svc, sizeof shell_svc);
    for (int i = 0; i < SHELL_SERVICE_SLOTS; i++)
        EXPECT_NE(slots[i], nullptr) << "slot " << i;
    shell_services_reset();
}

// The picture library asks the modeler whether a file exists: a file there
// is, a missing one and no name are not.
TEST(ModelerPictureServices, FileExistsAnswersForTheModeler)
{
    const std::string there = ::testing::TempDir() + "qvl3_da_" + std::to_string(getpid());
    FILE* f = fopen(there.c_str(), "w");
    ASSERT_TRUE(f);
    fclose(f);
    app_install_picture_services();
    struct Case {
        const char* name;
        int answer;
    } cases[] = {{there.c_str(), 1}, {"/kein/ordner/keine_datei", 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(app_file_exists(c.name), c.answer) << (c.name ? c.name : "(none)");
        if (c.name) {
            EXPECT_EQ(pic_svc_app_file_exists(c.name), c.answer) << c.name;
        }
    }
    remove(there.c_str());
    pic_svc = PictureServices{};
}

// The first file requester of a kind starts in the home's "szenen" folder:
// a home so long that the folder's path would not fit the remembered
// directory (APP_PATH bytes with its end) is refused, one character shorter
// is taken.
TEST(ModelerFileRequester, ScenesFolderMustFitThePath)
{
    const std::string saved_home = app.home;
    TwinScreen* saved_screen = app.screen;
    app.screen = nullptr;  // the requester itself does not open
    const std::string szenen = "szenen/";
    for (size_t home_length : {size_t(APP_PATH) - szenen.size() - 1, size_t(APP_PATH) - szenen.size()}) {
        const std::string home = "/" + std::string(home_length - 2, 'h') + "/";
        snprintf(app.home, sizeof app.home, "%s", home.c_str());
        char directory[APP_PATH] = "---", file[APP_PATH] = "alt", name[APP_MSG] = "";
        app.cancels = 0;
        EXPECT_EQ(app_file_requester("Laden", name, directory, file), 0);
        const bool fits = home.size() + szenen.size() < size_t(APP_PATH);
        EXPECT_STREQ(directory, fits ? (home + szenen).c_str() : "---") << home.size();
        EXPECT_STREQ(file, fits ? "" : "alt") << home.size();
    }
    app.cancels = 0;
    app.screen = saved_screen;
    snprintf(app.home, sizeof app.home, "%s", saved_home.c_str());
}
