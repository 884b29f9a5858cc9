// Turning the suite's paths into host paths. Applied wherever a file is
// opened, searched, created or deleted, and nowhere else:
//   "\" is read as "/";
//   a leading drive "x:" is the folder named by QVL3_DRIVE_X, else
//     $HOME/.qvl3/drive_x (created on first use);
//   a path starting with "/" is a host path as it stands;
//   when the path does not exist as written, each component is looked up
//     again without regard to case.
#pragma once

#include <string>

std::string plat_map_path(const char* suite_path);

// The host path of a sibling program named like "KALTO3.EXE" or
// "c:\qvl3\KALTO3.EXE": the lower-case name without ".exe" in the folder of
// the running program; empty when there is no such executable.
std::string plat_map_program(const char* program_name);

// The folder of the running program (for sibling programs).
void plat_set_program_dir(const char* dir);
std::string plat_program_dir();
