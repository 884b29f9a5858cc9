// The small system layer: processor and operating-system names, starting
// another program, the current directory and a file-exists test.
#pragma once

const char* tsys_processor_name();
const char* tsys_os_name();
int tsys_run(const char* command_line);        // 1 when WinExec answered 32 or more
int tsys_current_dir(int size, char* buffer);  // ends in a backslash; 0 when it cannot be read
int tsys_file_exists(const char* path);        // file_exists of base/bfile.h
