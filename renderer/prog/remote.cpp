// The renderer's side of the command-file exchange: polling for a script,
// running it, answering.
#include "renderer/prog/remote.h"

#include <cstdio>
#include <string>

#include "base/bfile.h"
#include "base/kalto_link.h"
#include "platform/presenter.h"
#include "platform/windows.h"
#include "renderer/output/frame_driver.h"
#include "renderer/prog/kalto.h"
#include "renderer/prog/script.h"
#include "renderer/settings.h"
#include "tovak/twin_loop.h"

int rnd_remote_waiting_first = 0;
int rnd_remote_abort = 0;
int rnd_remote_flag = 0;

constexpr uint32_t RND_POLL_MS = 1000;      // one look for a script a second
constexpr uint32_t RND_SLEEP_STEP_MS = 50;  // the window stays responsive in between

int rnd_remote_signalled()
{
    if (!plat_close_by_signal())
        return 0;
    rnd_remote_abort = 1;
    rnd_job_abort = 1;
    rnd_frame.stop_request = 1;
    return 1;
}

void rnd_remote_clear_aborts()
{
    rnd_remote_abort = 0;
    rnd_job_abort = 0;
    rnd_frame.stop_request = 0;
    rnd_remote_signalled();
}

void rnd_remote_close_request()
{
    // Before the first script the close box does nothing; a signal (kill,
    // Ctrl-C) still ends the renderer.
    if (rnd_remote_waiting_first && !plat_close_by_signal())
        return;
    rnd_remote_abort = 1;
    rnd_job_abort = 1;
    rnd_frame.stop_request = 1;
}

void rnd_remote_pump()
{
    MSG m;
    // Bounded, so that a message that keeps coming back cannot hold the
    // caller here.
    for (int n = 0; n < 1000 && PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE); n++) {
        if (m.message == WM_QUIT) {
            // The interactive loop ends on it: left where it is.
            if (!rnd_remote_flag)
                return;
            // A close request with no window left to close it: taken as the
            // close box, and taken off the queue so that it is seen once.
            PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
            rnd_remote_close_request();
            continue;
        }
        twin_pump_message();
    }
}

void rnd_remote_wait(uint32_t ms)
{
    DWORD start = GetTickCount();
    for (;;) {
        rnd_remote_pump();
        DWORD passed = GetTickCount() - start;
        if (passed >= ms)
            break;
        DWORD rest = ms - passed;
        Sleep(rest < RND_SLEEP_STEP_MS ? rest : RND_SLEEP_STEP_MS);
    }
}

int rnd_remote_answer(const char* prefix, const char* answer, int* sem_failed)
{
    std::string txt = std::string(prefix) + KALTO_ANSWER_TXT;
    std::string sem = std::string(prefix) + KALTO_ANSWER_SEM;
    *sem_failed = 0;
    // The answer goes only into plain files (or new ones): opening a pipe
    // put in their place would wait for a reader that may never come.
    if (file_exists(txt.c_str()) && !file_is_regular(txt.c_str()))
        return 0;
    if (file_exists(sem.c_str()) && !file_is_regular(sem.c_str())) {
        *sem_failed = 1;
        return 0;
    }
    FILE* f = plat_fopen(txt.c_str(), "w");
    if (!f)
        return 0;
    fprintf(f, "%s\n", answer);
    fclose(f);
    FILE* s = plat_fopen(sem.c_str(), "w");
    bool ok = s != nullptr;
    if (s) {
        ok = fprintf(s, "%s\n", KALTO_SEM_TEXT) > 0;
        ok = (fclose(s) == 0) && ok;
    }
    if (!ok) {
        *sem_failed = 1;
        return 0;
    }
    return 1;
}

// Writes an answer; when it cannot be delivered the client would wait for
// ever, so the loop ends and standard error says why.
static void answer(const char* prefix, const char* text)
{
    int sem_failed = 0;
    if (rnd_remote_answer(prefix, text, &sem_failed))
        return;
    rnd_loop_end = 1;
    if (sem_failed)
        fprintf(stderr, "kalto3: %s%s nicht zu schreiben\n", prefix, KALTO_ANSWER_SEM);
    else
        fprintf(stderr, "kalto3: %s%s nicht zu schreiben\n", prefix, KALTO_ANSWER_TXT);
}

int rnd_remote_loop(const char* prefix)
{
    const std::string script_txt = std::string(prefix) + KALTO_SCRIPT_TXT;
    const std::string script_sem = std::string(prefix) + KALTO_SCRIPT_SEM;
    // The first lines of the answers, each with its line end.
    const std::string ok_line = std::string(KALTO_ANSWER_OK) + "\n";
    const std::string error_line = std::string(KALTO_ANSWER_ERROR) + "\n";
    const std::string abort_line = std::string(KALTO_ANSWER_ABORT) + "\n";
    rnd_remote_waiting_first = 1;
    rnd_loop_end = 0;
    int none_ran = 1;
    bool finished = false;
    bool abort_answered = false;
    DWORD last_check = GetTickCount();
    while (!rnd_loop_end) {
        rnd_remote_wait(RND_POLL_MS);
        if (GetTickCount() - last_check < RND_POLL_MS)
            continue;
        last_check = GetTickCount();
        // Only plain files are opened (a pipe would hold the loop until
        // someone writes to it); a script that is there but no plain file
        // is run to fail with its message.
        if (file_is_regular(script_sem.c_str()) && rnd_file_exists(script_sem.c_str())) {
            bool ran = false;
            std::string text;
            const char* script = script_txt.c_str();
            if (file_is_regular(script) ? rnd_file_exists(script) : file_exists(script)) {
                rnd_remote_waiting_first = 0;
                rnd_remote_clear_aborts();
                none_ran = 0;
                ran = true;
                char error[RND_SCRIPT_MSG_SIZE] = "";
                if (!rnd_script_run_file(script_txt.c_str(), error)) {
                    text = error_line + error + "\n";
                    rnd_loop_end = 1;
                } else if (!rnd_remote_abort) {
                    text = ok_line;
                    if (rnd_loop_end)
                        finished = true;
                } else {
                    text = abort_line;
                    rnd_loop_end = 1;
                }
            }
            plat_remove(script_sem.c_str());
            if (!ran)
                continue;
            answer(prefix, text.c_str());
            // A signal asks the program to end: after this answer no other
            // script is run.
            if (plat_close_by_signal())
                rnd_loop_end = 1;
        } else if (rnd_remote_abort || rnd_remote_signalled()) {
            rnd_loop_end = 1;
            answer(prefix, abort_line.c_str());
            abort_answered = true;
        }
    }
    if (none_ran && rnd_remote_abort && !abort_answered)
        answer(prefix, abort_line.c_str());
    return finished ? 1 : 0;
}
