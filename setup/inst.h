// The installer: the installation plan read from inst.txt (disks, folders,
// copy jobs and the settings that go into qvl3.cfg) and the flow that
// executes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int INST_TEXT = 256;  // 255 characters and the terminator
constexpr int INST_LABEL = 50;  // disk labels of copy jobs: 49 characters
constexpr int INST_LINE = 200;  // characters of a plan line
constexpr int INST_ERROR_TEXT = 256;

// One disk: the folder its files are read from (ending with a backslash) and
// the prompt shown before it is first used.
struct InstDisk {
    uint32_t number;
    char label[INST_TEXT];
    char path[INST_TEXT];
    char prompt[INST_TEXT];
};

// One copy job: type 1 one file, 2 a file in two parts, 3 a whole folder.
struct InstEntry {
    uint32_t type;
    uint32_t program;  // the copied file is a program
    uint32_t ffp;      // fast-floating-point version (read, not used)
    char disk[INST_LABEL];
    char disk2[INST_LABEL];
    char source[INST_TEXT];
    char source2[INST_TEXT];
    char target[INST_TEXT];
};

struct InstResolution {
    int32_t width, height;
};

// The plan's settings and lists.
struct InstPlan {
    float ratio;
    char font[INST_TEXT];
    int32_t size_font;
    int32_t dragdrop_window;
    char temp_dir[INST_TEXT];
    char szenen_pfad[INST_TEXT];
    char material_pfad[INST_TEXT];
    char font_pfad[INST_TEXT];
    char bild_pfad[INST_TEXT];
    char animations_pfad[INST_TEXT];
    std::vector<std::string> folders;
    std::vector<std::string> texture_paths;
    std::vector<InstResolution> resolutions;
    std::vector<InstDisk> disks;
    std::vector<InstEntry> entries;
};

extern InstPlan inst_plan;

// The defaults: RATIO 1.0, SIZEFONT 10, everything else empty or 0.
void inst_plan_reset();
// Reads the plan file; start_folder (ending with a backslash) becomes the
// path of a disk of number 5. 1, or 0 with the message in error_text: also
// for a file that is no plan (NUL bytes, over 1 MB, no line taken), one cut
// in its last line, and a path that leads out of the disk or installation
// folder (absolute, with a drive or a ".." step); the plan is then empty.
int inst_read_plan(const char* path, const char* start_folder, char* error_text);
// Reads one plan line (without its line break) into the plan; 1 when it was
// taken, 0 when it was skipped.
int inst_plan_line(const char* line, const char* start_folder);
void inst_plan_free();

// The flow, as the program entry calls it.
int inst_main(int argc, char** argv);

// The lines the run added to its output list, oldest first.
extern std::vector<std::string> inst_output;
