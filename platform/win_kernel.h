// KERNEL32 and the few C runtime pieces whose behaviour the suite relies on:
// files through the path mapping, environment, current directory, version and
// processor, time and clocks, Sleep, WinExec and the 15-bit rand.
#pragma once

#include <cstdio>

#include "platform/win_types.h"

// File attributes.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Processor types of GetSystemInfo.
constexpr DWORD PROCESSOR_INTEL_386 = 386;
constexpr DWORD PROCESSOR_INTEL_486 = 486;
constexpr DWORD PROCESSOR_INTEL_PENTIUM = 586;

// Program entry: defined by the Tovak library, which registers it at static
// initialisation; the layer's main calls what is registered and never names
// WinMain, so the platform links nothing above it.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
using PlatProgramEntry = int (*)(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
int plat_register_program_entry(PlatProgramEntry entry);  // returns 1, for a static initialiser
PlatProgramEntry plat_program_entry();                    // nullptr while none is registered

HINSTANCE GetModuleHandleA(LPCSTR name);

// Files; every name goes through the path mapping.
BOOL CreateDirectoryA(LPCSTR path, const void* security);
DWORD GetFileAttributesA(LPCSTR path);
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);  // INVALID_HANDLE_VALUE when none
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE find);
DWORD GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* file_part);
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);  // length, or the size needed when too small

// C runtime file calls with the path mapping.
// fopen's modes "r", "w", "a" (with "b", "+"; "wx" creates only a file
// that is not there yet), with three differences that keep a program from
// hanging on or writing through what someone put under a name: only a plain
// file is opened (a pipe, device or folder is refused at once, never waited
// on), and a file written anew ("w") is never reached through a link.
FILE* plat_fopen(const char* path, const char* mode);
// The same for a host path, taken as it stands.
FILE* plat_fopen_host(const char* host, const char* mode);
int plat_access(const char* path, int mode);  // 0 when accessible, -1 otherwise
int plat_remove(const char* path);
// 1 when both names open the same existing file after the path mapping.
int plat_same_file(const char* a, const char* b);
int plat_mkdir(const char* path);
// Marks a file as a program: whoever may read it may also run it. 0 on
// success, -1 otherwise.
int plat_set_executable(const char* path);
// 1 when the path names a folder that may be read, written and searched.
int plat_folder_usable(const char* path);
// Takes an exclusive lock on a folder for as long as the program runs or
// until plat_folder_unlock: a handle (>= 0), or -1 when another program
// holds it or the folder cannot be opened. No file is created.
int plat_folder_lock(const char* path);
void plat_folder_unlock(int handle);

// System.
DWORD GetVersion();  // Windows NT: bit 31 clear
void GetSystemInfo(SYSTEM_INFO* info);
DWORD GetLastError();
void SetLastError(DWORD code);

// Time. The clocks follow the virtual clock while tests use one.
DWORD GetTickCount();  // monotonic milliseconds
void Sleep(DWORD ms);
long long plat_time_seconds();  // wall-clock seconds since 1970

// Programs: "KALTO3.EXE" names the sibling program kalto3 in the folder of
// the running program. 33 when started, 2 when the program is not there.
UINT WinExec(LPCSTR command_line, UINT show);
// The program-exists check, by the same rule as WinExec: 1 when the program
// a name such as "c:\qvl3\KALTO3.EXE" stands for (kalto3, lower case,
// without ".exe") is an executable in the folder of the running program,
// whatever folder the name gives.
int plat_program_exists(const char* path);

// The 15-bit pseudo-random numbers the suite relies on (RAND_MAX 32767).
constexpr int PLAT_RAND_MAX = 32767;
void plat_srand(unsigned seed);
int plat_rand();
