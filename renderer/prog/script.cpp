// The render-script interpreter: reading script files, splitting lines into
// words, checking arguments against the command table, dispatching.
#include "renderer/prog/script.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bfile.h"
#include "base/cmdtable.h"
#include "platform/windows.h"
#include "renderer/prog/remote.h"
#include "renderer/settings.h"

constexpr int RND_SCRIPT_MAX_WORDS = 20;  // the command and at most 19 arguments

const char* rnd_script_next_word(const char* pos)
{
    if (!pos)
        return nullptr;
    while (*pos == ' ')
        pos++;
    if (*pos == 0 || *pos == '\n' || *pos == '\r')
        return nullptr;
    return pos;
}

const char* rnd_script_copy_word(const char* pos, std::string* word)
{
    word->clear();
    const char* end = pos;
    while (*end && *end != ' ' && *end != '\n' && *end != '\r')
        end++;
    word->assign(pos, static_cast<size_t>(end - pos));
    return end;
}

int rnd_script_split_words(const char* line, std::vector<std::string>* words)
{
    words->clear();
    const char* p = line;
    while ((p = rnd_script_next_word(p)) != nullptr) {
        std::string w;
        p = rnd_script_copy_word(p, &w);
        words->push_back(std::move(w));
    }
    return static_cast<int>(words->size());
}

int rnd_script_number_text(const char* text)
{
    if (!text || !*text)
        return 0;
    for (const char* p = text; *p; p++) {
        if (*p >= '0' && *p <= '9')
            continue;
        if (*p == '.')
            continue;
        if ((*p == '+' || *p == '-') && p == text)
            continue;
        return 0;
    }
    return 1;
}

// Text to integer as the runtime's conversion reads it: leading digits, the
// rest ignored; values beyond the int range are held at its ends.
static int text_to_int(const char* text)
{
    errno = 0;
    long v = strtol(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Text to number with "." as the decimal point whatever the locale: the
// digits are read by hand so that no locale setting can change them.
static float text_to_float(const char* text)
{
    const char* p = text;
    double sign = 1.0;
    if (*p == '+' || *p == '-')
        sign = (*p++ == '-') ? -1.0 : 1.0;
    double v = 0.0;
    while (*p >= '0' && *p <= '9')
        v = v * 10.0 + (*p++ - '0');
    if (*p == '.') {
        p++;
        double scale = 0.1;
        while (*p >= '0' && *p <= '9') {
            v += (*p++ - '0') * scale;
            scale *= 0.1;
        }
    }
    v *= sign;
    if (v > 3.4e38)
        v = 3.4e38;
    if (v < -3.4e38)
        v = -3.4e38;
    return static_cast<float>(v);
}

int rnd_script_check_args(const char* letters, const std::vector<std::string>& words, RndScriptArgs* args)
{
    if (words.size() > static_cast<size_t>(RND_SCRIPT_MAX_ARGS))
        return 0;
    for (size_t i = 0; i < words.size(); i++) {
        const char* w = words[i].c_str();
        switch (letters[i]) {
        case 'S':
            args->texts[i] = w;
            args->pointers[i] = const_cast<char*>(w);
            break;
        case 'I':
            if (!rnd_script_number_text(w))
                return 0;
            args->values[i].i = text_to_int(w);
            args->pointers[i] = &args->values[i].i;
            break;
        case 'R':
            if (!rnd_script_number_text(w))
                return 0;
            args->values[i].r = text_to_float(w);
            args->pointers[i] = &args->values[i].r;
            break;
        default: return 0;
        }
    }
    return 1;
}

void rnd_script_format_results(const char* letters, int count, const RndScriptResults* results, std::string* out)
{
    out->clear();
    char number[64];
    for (int i = 0; i < count && i < RND_SCRIPT_MAX_ARGS; i++) {
        switch (letters[i]) {
        case 'I':
            snprintf(number, sizeof number, "%d ", results->values[i].i);
            *out += number;
            break;
        case 'R':
            snprintf(number, sizeof number, "%f ", static_cast<double>(results->values[i].r));
            *out += number;
            break;
        case 'S':
            *out += results->text;
            *out += ' ';
            break;
        default: break;
        }
    }
}

int rnd_script_exec_line(CommandTable* table, const char* line, int* lookup_code, int* handler_code, char* error,
                         std::string* result)
{
    *lookup_code = 0;
    *handler_code = 0;
    result->clear();
    std::vector<std::string> words;
    int n = rnd_script_split_words(line, &words);
    int slot = (n > 0 && table) ? cmd_find_slot(table, words[0].c_str()) : -1;
    if (slot < 0 || !table->slots[slot].name) {
        *lookup_code = 1;
        return 0;
    }
    const CommandSlot& cmd = table->slots[slot];
    int argc = n - 1;
    std::vector<std::string> arg_words(words.begin() + 1, words.end());
    RndScriptArgs args{};
    if (n > RND_SCRIPT_MAX_WORDS || argc > RND_SCRIPT_MAX_ARGS || argc < cmd.min_args || argc > cmd.type_count ||
        !rnd_script_check_args(cmd.types, arg_words, &args)) {
        *lookup_code = 2;
        return 0;
    }
    RndScriptResults results{};
    for (int i = 0; i < RND_SCRIPT_MAX_ARGS; i++)
        results.pointers[i] =
            cmd.second_types[i] == 'S' ? static_cast<void*>(results.text) : static_cast<void*>(&results.values[i]);
    char msg[RND_SCRIPT_MSG_SIZE] = "";
    if (!cmd.handler(args.pointers, reinterpret_cast<intptr_t>(results.pointers), argc, handler_code, msg)) {
        if (*handler_code == RND_SCRIPT_BAD_ARGUMENT)
            *lookup_code = 2;
        snprintf(error, RND_SCRIPT_MSG_SIZE, "%s", msg);
        return 0;
    }
    rnd_script_format_results(cmd.second_types, cmd.second_count, &results, result);
    return 1;
}

// Reads one line of any length (without its line break; a carriage return
// before the line feed belongs to the break). 0 at the end of the file.
static int read_line(FILE* file, std::string* line)
{
    line->clear();
    int c;
    bool any = false;
    while ((c = fgetc(file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line->push_back(static_cast<char>(c));
    }
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return any ? 1 : 0;
}

int rnd_script_run_file(const char* name, char* error)
{
    // Only a plain file is read: a pipe or a device in its place would hold
    // the renderer until someone writes to it.
    FILE* file = file_is_regular(name) ? plat_fopen(name, "r") : nullptr;
    if (!file) {
        snprintf(error, RND_SCRIPT_MSG_SIZE, "Datei %s nicht zu oeffnen", name);
        return 0;
    }
    std::string line;
    while (read_line(file, &line)) {
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        // A signal ends the script before its next command (the abort flags
        // are set, so the answer is "ABBRUCH"): the program is asked to
        // end. One that comes after the last command leaves the script's
        // work as it is, answered "OK".
        if (rnd_remote_signalled())
            break;
        rnd_status(line.c_str());
        int lookup = 0, code = 0;
        std::string result;
        if (!rnd_script_exec_line(rnd_script_table, line.c_str(), &lookup, &code, error, &result)) {
            if (lookup == 1)
                snprintf(error, RND_SCRIPT_MSG_SIZE, "unbekannter Befehl : %s", line.c_str());
            else if (lookup == 2)
                snprintf(error, RND_SCRIPT_MSG_SIZE, "parameter falsch : %s", line.c_str());
            fclose(file);
            return 0;
        }
    }
    // A read error ends the lines as the end of the file does; it must not
    // pass as a script that ran to its end.
    const bool unreadable = ferror(file) != 0;
    fclose(file);
    if (unreadable) {
        snprintf(error, RND_SCRIPT_MSG_SIZE, "Datei %s nicht zu oeffnen", name);
        return 0;
    }
    return 1;
}
