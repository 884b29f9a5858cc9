// Command tables: command names hashed to handlers with a declared argument
// signature, so that lines of a command language can be checked and
// dispatched by name.
#pragma once
#include <cstdint>

// Argument type letters: 'S' text (an object or link name), 'I' 32-bit
// integer, 'R' 32-bit float. Each argument reaches the handler as a
// pointer to its value.
enum { CMD_MAX_TYPES = 10, CMD_WORD_BUFFERS = 20, CMD_WORD_SIZE = 50, CMD_MSG_SIZE = 200 };

// handler(arguments, unused word, argument count, error code, message
// buffer of CMD_MSG_SIZE bytes): 1, or 0 with a message.
typedef int (*CmdHandler)(void** args, intptr_t unused, int argc, int* error, char* msg);

struct CommandSlot {
    const char* name;  // not copied; none marks an empty slot
    int32_t min_args;
    int32_t type_count;
    int32_t second_count;
    char types[CMD_MAX_TYPES];
    char second_types[CMD_MAX_TYPES];
    CmdHandler handler;
};

struct CommandTable {
    int32_t count;
    int32_t capacity;
    int32_t size;  // number of slots
    CommandSlot* slots;
};

extern char cmd_word_buffers[CMD_WORD_BUFFERS][CMD_WORD_SIZE];

uint32_t cmd_hash(const CommandTable* t, const char* name);
int cmd_find_slot(const CommandTable* t, const char* name);
CommandTable* cmd_table_new(int n);
int cmd_table_add(CommandTable* t, const char* name, const char* types, const char* second_types, int min_args,
                  int type_count, int second_count, CmdHandler handler);
void cmd_table_free(CommandTable* t);
void cmd_free_all_tables(void);
int cmd_reset_word_buffers(void);
