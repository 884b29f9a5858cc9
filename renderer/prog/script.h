// Render scripts: text files of command lines such as
// "KALTO_LESE_SZENE szene.q3", checked against the renderer's command table
// and dispatched to the command handlers.
//
// A line is split into words at blanks (a tab belongs to a word); the first
// word names the command, the others are its arguments, checked against the
// command's type letters: "S" any text, "I" an integer, "R" a real number.
// Lines and words may be of any length: a long path is taken whole.
#pragma once

#include <string>
#include <vector>

struct CommandTable;

constexpr int RND_SCRIPT_COMMANDS = 20;     // entries of the renderer's table
constexpr int RND_SCRIPT_MAX_ARGS = 10;     // a command takes at most 10 arguments
constexpr int RND_SCRIPT_RESULT_SIZE = 50;  // a text result: 49 characters
constexpr int RND_SCRIPT_MSG_SIZE = 512;    // a handler's message buffer
// The error code a handler leaves for an argument of the right type but out
// of range: the line fails as one with wrong arguments ("parameter falsch").
constexpr int RND_SCRIPT_BAD_ARGUMENT = 2;
constexpr int RND_SCRIPT_MAX_SIZE = 65535;  // the largest picture width or height

// The renderer's command table (built by rnd_script_table_build).
extern CommandTable* rnd_script_table;

// Builds the table of the 20 commands; 1, or 0 (all command tables freed).
int rnd_script_table_build();
// Frees the renderer's table and all command tables.
void rnd_script_table_free();

// Runs a script file line by line. 1 when every line succeeded; 0 at the
// first failing line with the error text (RND_SCRIPT_MSG_SIZE bytes) set
// ("Datei %s nicht zu oeffnen", "%s : %s" with "unbekannter Befehl" or
// "parameter falsch" and the line, or the failing command's own message).
int rnd_script_run_file(const char* name, char* error);

// Executes one command line (without its line break). lookup_code becomes
// 1 when the command is unknown, 2 when the arguments do not fit, else 0;
// handler_code is the handler's error code (a handler that leaves
// RND_SCRIPT_BAD_ARGUMENT makes lookup_code 2 as well). 1 on success with
// the results formatted into result; 0 with the handler's message in error
// (RND_SCRIPT_MSG_SIZE bytes) when the handler failed.
int rnd_script_exec_line(CommandTable* table, const char* line, int* lookup_code, int* handler_code, char* error,
                         std::string* result);

// Word routines. A word ends at a blank, a line break or the end of the text.
// The position of the next word at or after pos, or null at a line break or
// the end of the text.
const char* rnd_script_next_word(const char* pos);
// Copies the word at pos into word; the position behind it.
const char* rnd_script_copy_word(const char* pos, std::string* word);
// Splits a line into its words; the word count.
int rnd_script_split_words(const char* line, std::vector<std::string>* words);
// 1 when the text is a number text: not empty, only digits, "." anywhere and
// "+" or "-" as its first character.
int rnd_script_number_text(const char* text);

// Converted arguments and results of one command line.
union RndScriptValue {
    int i;
    float r;
};
struct RndScriptArgs {
    RndScriptValue values[RND_SCRIPT_MAX_ARGS];
    const char* texts[RND_SCRIPT_MAX_ARGS];
    void* pointers[RND_SCRIPT_MAX_ARGS];  // what the handler receives
};
struct RndScriptResults {
    RndScriptValue values[RND_SCRIPT_MAX_ARGS];
    char text[RND_SCRIPT_RESULT_SIZE];  // the one text result
    void* pointers[RND_SCRIPT_MAX_ARGS];
};
// Checks the arguments (words behind the command) against the letters and
// converts them into args. 1, or 0 when one does not fit.
int rnd_script_check_args(const char* letters, const std::vector<std::string>& words, RndScriptArgs* args);
// The results as "%d ", "%f " or the text and a blank, in letter order.
void rnd_script_format_results(const char* letters, int count, const RndScriptResults* results, std::string* out);

// Settings the script commands keep (the others are in rnd_settings).
extern std::string rnd_scene_name;    // KALTO_LESE_SZENE
extern std::string rnd_picture_name;  // KALTO_BILD_NAME
extern std::string rnd_camera_name;   // KALTO_LESE_KAMERA
extern int rnd_picture_number;        // KALTO_BILD_NR (stored only)
extern int rnd_delete_scene_file;     // KALTO_LOESCHE_SZENEN_FILE
extern int rnd_loop_end;              // KALTO_FERTIG: the remote loop ends after its answer

// Antialiasing mode 0-4 of KALTO_ANTIALIAS and the options window; other
// values change nothing.
void rnd_set_antialias_mode(int mode);
// Picture type by name ("KALTO", "IFF24", "RGB", "TIFF24", "JPEG", case
// ignored); 1, or 0 for another name.
int rnd_set_picture_type(const char* name);
// The steps of KALTO_LESE_SZENE; 1, or 0 with the reader's message in msg.
int rnd_load_scene(const char* name, char* msg, int size);
