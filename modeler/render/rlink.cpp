// The client side of the renderer's command files.
#include "modeler/render/rlink.h"

#include <cstdio>
#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <string>

#include "base/bfile.h"
#include "base/kalto_link.h"
#include "platform/clock.h"
#include "platform/win_kernel.h"
#include "tovak/twin_loop.h"

// Exchanges commands and answers with the renderer through text files, each paired with a second
// file that signals it is complete. rlink_send writes a script and then its signal;
// rlink_read_answer looks once for the answer's signal, reads the text and removes both.
// rlink_wait repeats that look while pumping window messages, and rlink_command joins sending and
// waiting. The four paths are shared and derive from rlink_temp_dir, which must be set before the
// first call.
char rlink_temp_dir[RLINK_PATH_LEN] = "";

namespace {

std::string script_txt, script_sem, answer_txt, answer_sem;

void build_paths(void)
{
    std::string dir = rlink_temp_dir;
    script_txt = dir + KALTO_SCRIPT_TXT;
    script_sem = dir + KALTO_SCRIPT_SEM;
    answer_txt = dir + KALTO_ANSWER_TXT;
    answer_sem = dir + KALTO_ANSWER_SEM;
}

// Builds the paths on first use, and again when the stored script path no longer starts with
// rlink_temp_dir.
void ensure_paths(void)
{
    if (script_txt.empty() || script_txt.compare(0, strlen(rlink_temp_dir), rlink_temp_dir) != 0)
        build_paths();
}

// Prefix comparison over the shorter of the two strings.
bool begins(const char* line, const char* word)
{
    // The shorter length decides, so "ERR" and "ERROR 5" both match "ERROR". An empty line would
    // match every word with n = 0, hence the extra test on its first character.
    size_t n = std::min(strlen(line), strlen(word));
    return strncmp(line, word, n) == 0 && line[0] != '\0';
}

// One line of at most size - 1 bytes, without its line end.
void read_line(FILE* f, char* out, int size)
{
    out[0] = '\0';
    if (!fgets(out, size, f))
        out[0] = '\0';
    out[strcspn(out, "\r\n")] = '\0';
}

}  // namespace

// Stops at the first file that cannot be removed and leaves the later ones in place.
int rlink_reset_files(void)
{
    build_paths();
    for (const std::string* p : {&script_txt, &script_sem, &answer_txt, &answer_sem})
        if (file_exists(p->c_str()) && !file_remove(p->c_str()))
            return 0;
    return 1;
}

int rlink_send(const char* text)
{
    ensure_paths();
    // Only plain files are written: a pipe in their place would hold the
    // modeler until someone read it.
    for (const std::string* p : {&script_txt, &script_sem})
        if (file_exists(p->c_str()) && !file_is_regular(p->c_str()))
            return 0;
    FILE* f = file_create(script_txt.c_str());
    if (!f)
        return 0;
    fprintf(f, "%s\n", text ? text : "");
    // The text must be closed, and so written out, before the signal exists; a reader that sees
    // the signal then finds the whole script. Checking fclose also catches errors that only appear
    // when the buffer is flushed.
    if (fclose(f) != 0)
        return 0;
    FILE* s = file_create(script_sem.c_str());
    if (!s)
        return 0;
    fputs(KALTO_SEM_TEXT, s);
    return fclose(s) == 0 ? 1 : 0;
}

// Writes message only for an error or an abort; a plain answer leaves it untouched, so callers
// start with an empty buffer.
int rlink_read_answer(int* status, char* message)
{
    ensure_paths();
    if (!file_exists(answer_sem.c_str()))
        return 0;
    // An answer that is no plain file (a pipe would hold the modeler until
    // someone writes to it) counts as none.
    if (!file_is_regular(answer_txt.c_str())) {
        file_remove(answer_sem.c_str());
        return 0;
    }
    *status = RLINK_OK;
    FILE* f = file_open_read(answer_txt.c_str());
    // A failed open leaves the signal in place, so the next look tries again.
    if (!f)
        return 0;
    char line[151];
    read_line(f, line, sizeof line);
    if (begins(line, KALTO_ANSWER_ERROR)) {
        read_line(f, message, RLINK_MSG_LEN);
        *status = RLINK_ERROR;
    } else if (begins(line, KALTO_ANSWER_ABORT)) {
        read_line(f, message, RLINK_MSG_LEN);
        *status = RLINK_ABORT;
    }
    fclose(f);
    // The signal goes first, so it does not outlast the text it announces.
    file_remove(answer_sem.c_str());
    file_remove(answer_txt.c_str());
    return 1;
}

int rlink_wait(char* message, int* status, int timeout)
{
    *status = RLINK_OK;
    // Widened to 64 bits before multiplying: 9999999 seconds are 9999999000 milliseconds, more
    // than 32 bits hold. That stand for "no limit" is about 115 days.
    const uint64_t limit = static_cast<uint64_t>(timeout > 0 ? timeout : 9999999) * 1000u;
    const uint64_t start = GetTickCount();
    uint64_t last_look = start;
    for (;;) {
        const uint64_t round = GetTickCount();
        while (GetTickCount() - round < 2000) {
            // Pumping keeps the windows alive during the wait, but it also means that other
            // handlers, a timer's among them, can run before this function returns.
            twin_pump_message();
            const uint64_t now = GetTickCount();
            if (now - last_look >= 1000) {
                last_look = now;
                if (rlink_read_answer(status, message))
                    return 1;
            }
            if (now - start > limit)
                return 0;
            Sleep(10);
            // Under virtual time the renderer still works in real time: give
            // it a real moment per step, so a time-out of n seconds is about
            // n / 2 real seconds.
            if (plat_clock_is_virtual())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

int rlink_command(const char* text, char* message, int timeout)
{
    int status = RLINK_OK;
    // An answer left from earlier is consumed first. An error or abort in it ends the call without
    // sending anything; a plain one is dropped, so it cannot pass for the reply to this command.
    if (rlink_read_answer(&status, message)) {
        if (status == RLINK_ERROR)
            return 0;
        if (status == RLINK_ABORT)
            return -1;
    }
    if (!rlink_send(text))
        return 0;
    if (!rlink_wait(message, &status, timeout) || status == RLINK_ERROR)
        return 0;
    return status == RLINK_ABORT ? -1 : 1;
}

size_t rlink_picture_script(char* out, size_t size, float aspect, float display_correction, const char* scene,
                            const char* picture, int width, int height, int shadows, int depth, int antialias,
                            const char* type)
{
    // Written as a negation so that a NaN aspect is replaced too. A height of 0 skips the
    // division.
    if (!(aspect > 0.0f) && height > 0)
        aspect = static_cast<float>(width) / static_cast<float>(height);
    // For 160 x 128 without a chosen aspect this is 1.25; a display correction of 1.25 then gives
    // a ratio of 1.0.
    float ratio = display_correction != 0.0f ? aspect / display_correction : aspect;
    std::string name = picture && picture[0] ? std::string(picture) : std::string(rlink_temp_dir) + "tmp.klt";
    int n = snprintf(out, size, "%s %f\n%s %s\n%s %s\n%s %d %d\n%s %d\n%s %d\n%s %d\n%s %s\n%s\n", KALTO_DISPLAY_RATIO,
                     static_cast<double>(ratio), KALTO_LESE_SZENE, scene ? scene : "", KALTO_BILD_NAME, name.c_str(),
                     KALTO_AUFLOESUNG, width, height, KALTO_SCHATTEN, shadows, KALTO_RAYTRACE_TIEFE, depth,
                     KALTO_ANTIALIAS, antialias, KALTO_BILD_TYP, type ? type : "", KALTO_BERECHNE_BILD);
    // snprintf returns the length it needed without the terminator, so n equal to size already
    // means a cut script, which is reported as 0.
    if (n < 0 || static_cast<size_t>(n) >= size)
        return 0;
    return static_cast<size_t>(n);
}
