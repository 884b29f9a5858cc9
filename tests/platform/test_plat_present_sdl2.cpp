// The SDL2 presenter on a real X server: an Xvfb of the test's own (the tests
// skip where Xvfb is not installed). Each case runs in a child process, as a
// program would, and judges how that process ends.
#if defined(QVL3_HAVE_SDL2) && defined(QVL3_HAVE_X11)

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/presenter.h"

// Last: Xlib's names (Bool, None, Status) clash with those above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

extern const PlatPresenter plat_sdl2_presenter;

namespace {

// An X server on a display number it picks itself; `display` stays empty
// when none came up.
struct OwnXvfb {
    pid_t pid = -1;
    std::string display;

    OwnXvfb()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-displayfd", fd.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        pollfd p{ready[0], POLLIN, 0};
        while (pid > 0 && poll(&p, 1, 20000) == 1) {
            char c;
            if (read(ready[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(ready[0]);
        if (!number.empty())
            display = ":" + number;
    }

    ~OwnXvfb()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The presenter's host window as SDL has it, and the X connection SDL drew it on.
bool host_window(Display** display, Window* window)
{
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (!w)
            continue;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11)
            return false;
        *display = info.info.x11.display;
        *window = info.info.x11.window;
        return true;
    }
    return false;
}

class PlatSdl2Presenter : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb.display.empty()) {
            setenv("DISPLAY", xvfb.display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            unsetenv("WAYLAND_DISPLAY");
            return;
        }
        GTEST_SKIP() << "no Xvfb to show the host window on";
    }
    OwnXvfb xvfb;
};

// SDL wakes its wait for input by a message to the host window over a second
// X connection. Here the server serves SDL's first connection alone (a grab)
// while the wait is woken and the window destroyed, so the message reaches
// the server only after the window is gone, as a busy server may order them.
// The program must close the presenter and end as it meant to.
TEST_F(PlatSdl2Presenter, WakeupReachingTheClosedHostWindowDoesNotEndTheProgram)
{
    EXPECT_EXIT(
        {
            if (!plat_sdl2_presenter.open(64, 48))
                _exit(3);
            Display* display = nullptr;
            Window window = 0;
            if (!host_window(&display, &window))
                _exit(4);
            XGrabServer(display);
            XSync(display, False);
            while (plat_sdl2_presenter.pump_input(50)) {
            }  // the window's first events: the next wait really waits
            std::thread waker([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                SDL_Event e{};
                e.type = SDL_USEREVENT;
                SDL_PushEvent(&e);
            });
            plat_sdl2_presenter.pump_input(300);
            waker.join();
            plat_sdl2_presenter.close();
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A fatal X error read while the presenter closes ends the program through
// Xlib's own report and status; closing again from the exit must not touch
// what is half closed.
TEST_F(PlatSdl2Presenter, FatalXErrorWhileClosingEndsWithXlibsStatus)
{
    EXPECT_EXIT(
        {
            if (!plat_sdl2_presenter.open(64, 48))
                _exit(3);
            Display* display = nullptr;
            Window window = 0;
            if (!host_window(&display, &window))
                _exit(4);
            XMapWindow(display, window | 0xFFFF);  // no such window: BadWindow, read at the close
            plat_sdl2_presenter.close();
            exit(0);
        },
        ::testing::ExitedWithCode(1), "BadWindow");
}

// A library by SDL2's name without SDL2's functions, found first on the
// library path, is no host: the presenter says so on standard error with the
// function it missed and the program goes on without a host window.
TEST(PlatSdl2Library, ALibraryWithoutSdl2sFunctionsIsRefusedWithItsReason)
{
    const std::string command =
        std::string("LD_LIBRARY_PATH='") + QVL3_SDL2_STUB_DIR + "' '" + QVL3_SDL2_BROKEN_PROGRAM + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        output.append(buffer, n);
    int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("platform: no host window (SDL2: SDL_Init fehlt)"), std::string::npos) << output;
}

}  // namespace

#endif  // QVL3_HAVE_SDL2 && QVL3_HAVE_X11
