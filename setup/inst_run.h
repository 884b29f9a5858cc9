// The installer's run state and steps, shared by the flow, the copy code and
// the writers of qvl3.cfg and AUTOEXEC.BAT.
#pragma once

#include "setup/inst.h"

struct TwinWindow;

// State of one run.
struct InstRun {
    char install_folder[INST_TEXT];  // ends with a backslash once chosen
    char source_folder[INST_TEXT];   // the current folder at start, with a backslash
    float progress_start;
    float progress_share;
    const InstDisk* current_disk;
    char error_text[INST_ERROR_TEXT];
    TwinWindow* window;  // "Install", owner of the notices
};

extern InstRun inst_run;

// One line into the output list.
void inst_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Notice and question boxes over the window "Install".
void inst_notice(const char* text);
int inst_question(const char* text);

// Folder creation: 1 when made; 0 with the message in error_text, and
// *exists 1 when the folder was there already.
int inst_make_folder(const char* path, int* exists);
// Copies one file, appending when asked; the progress bar shows
// start + copied/size * share when progress is set. 1, or 0 with the message
// in error_text; a failed copy leaves no target behind.
int inst_copy_file(const char* source, const char* target, int progress, float start, float share, int append);
// A copy waiting in its temporary file beside its target until every copy
// of the run is complete.
struct InstStaged {
    std::string temp, target;
};
extern std::vector<InstStaged> inst_staged;

// 1 when the two files' bytes differ or one cannot be read.
int inst_differ(const char* a, const char* b);
// The temporary name beside a target.
std::string inst_temp_name(const std::string& target);
// A name of the plan continued from a folder: its separators take the
// folder's form, so that a host folder ("/home/u/disk/") and "daten\x.txt"
// name "/home/u/disk/daten/x.txt" in messages as in the file system.
std::string inst_in_folder(const std::string& folder, const std::string& name);
// Takes a complete temporary file for its target: a data file the user
// changed (it differs from the new one) is kept when the user says no, and
// the temporary file goes. 1, or 0 with the message in error_text.
int inst_stage(const std::string& temp, const std::string& target, int program);
// Moves every staged file onto its target, each in one step. 1, or 0 with
// the message; the files not moved yet are removed.
int inst_commit_staged();
// Removes every staged file: the old installation stays as it was.
void inst_discard_staged();

// Executes one plan entry with the run's progress share.
int inst_execute_entry(const InstEntry& entry);
// The disk of the label, or null.
const InstDisk* inst_find_disk(const char* label);

// Stages "qvl3.cfg" for the installation folder. An older qvl3.cfg that
// differs from the new one is copied to a numbered backup first, named in
// backup (empty when none was made).
int inst_write_config(std::string* backup);
// The AUTOEXEC.BAT step.
int inst_autoexec();
