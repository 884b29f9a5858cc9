// The program entry: WinMain keeps what the system hands over in the program
// descriptor, splits the command line into an argument vector whose first
// element is "main", and calls the program's main function.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win_types.h"

constexpr int TWIN_CLASS_NAME_SIZE = 200;
constexpr int TWIN_ERROR_TEXT_SIZE = 200;
constexpr int TWIN_MAX_ARGS = 30;  // argument 0 ("main") included
constexpr int TWIN_ARG_SIZE = 50;  // 49 characters and the terminator
constexpr int TWIN_COMMAND_LINE_SIZE = 400;

struct ProgramDescriptor {
    HINSTANCE instance;
    HINSTANCE previous;  // 0 on Win32
    LPSTR command_line;
    int32_t show;
    char class_name[TWIN_CLASS_NAME_SIZE];  // always "prog"
    int32_t exit_code;                      // the quit message's parameter
};

using TwinMainFunction = int (*)(int argc, char** argv);

extern ProgramDescriptor twin_program;      // the program's descriptor
extern ProgramDescriptor* twin_descriptor;  // the library's current descriptor
extern int twin_argc;
extern char* twin_argv[TWIN_MAX_ARGS];

// Each deliverable names its main function once, in its own program source:
//   TWIN_PROGRAM_MAIN(app_main);
int twin_register_main(TwinMainFunction main_function);
#define TWIN_PROGRAM_MAIN(fn) static const int twin_program_main_registered_ = twin_register_main(fn)

// Splits at blanks and commas; no quoting. Words beyond the 29th are dropped,
// words longer than 49 bytes and command lines longer than 399 bytes are cut.
void twin_split_command_line(const char* command_line);

// Argument `index` (1 for the first after "main") whole, as the command
// line holds it: the vector's slot keeps only its first 49 bytes, too few
// for a path. `cut` is the vector's word; it comes back as it is when the
// command line holds no word beginning with it at that place (a main
// function called without the entry).
std::string twin_whole_argument(int index, const char* cut);

void twin_set_error_text(const char* text);  // at most 199 bytes are kept
const char* twin_error_text();
