// WinMain, command-line splitting and the error text.
#include "tovak/twin_entry.h"

#include <cstdio>
#include <cstring>

#include "platform/windows.h"
#include "tovak/twin_text.h"

// Carries a program from the platform's start to its own main function and back to an exit status.
// twin_register_main stores that function during static initialisation; WinMain then splits the
// command line into fixed slots, fills the descriptor and calls it. Slots and error text are
// static buffers, so pointers to them stay valid for the whole run, while a later split or a new
// error text overwrites what they show.
ProgramDescriptor twin_program;
ProgramDescriptor* twin_descriptor = nullptr;
int twin_argc = 0;
char* twin_argv[TWIN_MAX_ARGS];

namespace {

// Constant initialisation sets this before dynamic initialisers run, so a registration made from
// another source file is not wiped out again.
TwinMainFunction g_main_function = nullptr;
char g_error_text[TWIN_ERROR_TEXT_SIZE];
char g_arg_slots[TWIN_MAX_ARGS][TWIN_ARG_SIZE];

// The platform's main calls WinMain through this registration: a program
// that links this file (every one that names its main) starts here.
const int g_entry_registered = plat_register_program_entry(WinMain);

}  // namespace

int twin_register_main(TwinMainFunction main_function)
{
    g_main_function = main_function;
    return 1;
}

void twin_split_command_line(const char* command_line)
{
    char work[TWIN_COMMAND_LINE_SIZE];
    twin_copy_text(work, sizeof work, command_line ? command_line : "");
    // Entries from twin_argc on stay null, also when an earlier split had filled more of them.
    memset(twin_argv, 0, sizeof twin_argv);
    strcpy(g_arg_slots[0], "main");
    twin_argv[0] = g_arg_slots[0];
    twin_argc = 1;
    const char* p = work;
    while (*p) {
        while (*p == ' ' || *p == ',')
            ++p;
        const char* start = p;
        while (*p && *p != ' ' && *p != ',')
            ++p;
        if (p == start || twin_argc >= TWIN_MAX_ARGS)
            continue;
        size_t len = static_cast<size_t>(p - start);
        // As large as the work buffer, so even a single word of 399 bytes fits with its
        // terminator.
        char word[TWIN_COMMAND_LINE_SIZE];
        memcpy(word, start, len);
        word[len] = 0;
        twin_copy_text(g_arg_slots[twin_argc], TWIN_ARG_SIZE, word);
        twin_argv[twin_argc] = g_arg_slots[twin_argc];
        ++twin_argc;
    }
}

std::string twin_whole_argument(int index, const char* cut)
{
    const std::string word = cut ? cut : "";
    const char* p = twin_descriptor ? twin_descriptor->command_line : nullptr;
    int n = 0;
    while (p && *p) {
        while (*p == ' ' || *p == ',')
            ++p;
        const char* start = p;
        while (*p && *p != ' ' && *p != ',')
            ++p;
        // n counts words from 1, so for "a, b" index 2 gives "b", and index 0 matches no word and
        // ends in the fallback below.
        if (p == start || ++n != index)
            continue;
        std::string whole(start, static_cast<size_t>(p - start));
        return whole.compare(0, word.size(), word) == 0 ? whole : word;
    }
    return word;
}

void twin_set_error_text(const char* text) { twin_copy_text(g_error_text, sizeof g_error_text, text); }
const char* twin_error_text() { return g_error_text; }

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show)
{
    twin_split_command_line(command_line);
    twin_program.instance = instance;
    twin_program.previous = previous;
    twin_program.command_line = command_line;
    twin_program.show = show;
    twin_copy_text(twin_program.class_name, sizeof twin_program.class_name, "prog");
    twin_program.exit_code = 0;
    twin_descriptor = &twin_program;
    g_error_text[0] = 0;
    if (!g_main_function) {
        fprintf(stderr, "no main function registered (TWIN_PROGRAM_MAIN)\n");
        return 1;
    }
    // The box needs both a main function answering 0 and a text left behind; an answer of 0
    // without a text just ends with the descriptor's exit code.
    if (g_main_function(twin_argc, twin_argv) == 0 && g_error_text[0]) {
        MessageBoxA(nullptr, g_error_text, "Fehler aufgetreten", MB_ICONEXCLAMATION | MB_OK);
        // A program that could not do its work does not end as if it had:
        // whoever started it sees the failure in the exit status too.
        if (twin_program.exit_code == 0)
            return 1;
    }
    return twin_program.exit_code;
}
