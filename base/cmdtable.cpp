// Command tables: hashing, linear probing, adding and freeing.
#include "base/cmdtable.h"

#include <cstdlib>
#include <cstring>

#include "base/list.h"

namespace {
// Registry of live tables, each node holding a table's address as an integer. cmd_table_new
// appends to it, cmd_table_free removes from it, and cmd_free_all_tables works through it until it
// is empty.
ListNode* all_tables;  // CommandTable*, in the order made
}  // namespace

char cmd_word_buffers[CMD_WORD_BUFFERS][CMD_WORD_SIZE];

// XOR ignores letter order, so "AB" and "BA" both hash to 65 ^ 66 = 3 and rely on probing to be
// told apart. The value stays below 256 before the modulo.
uint32_t cmd_hash(const CommandTable* t, const char* name)
{
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; p++)
        h ^= *p;
    return t->size > 0 ? h % static_cast<uint32_t>(t->size) : 0;
}

// Returns the slot holding the name or, if it is absent, the empty slot where it would go; callers
// must look at the slot's name to tell which.
int cmd_find_slot(const CommandTable* t, const char* name)
{
    if (t->size <= 0)
        return -1;
    int i = static_cast<int>(cmd_hash(t, name));
    // The table always has an empty slot; the probe still stops after one
    // round.
    for (int step = 0; step < t->size; step++) {
        const CommandSlot& s = t->slots[i];
        if (!s.name || std::strcmp(s.name, name) == 0)
            return i;
        i = (i + 1) % t->size;
    }
    return -1;
}

CommandTable* cmd_table_new(int n)
{
    if (n < 0)
        return nullptr;
    CommandTable* t = static_cast<CommandTable*>(std::calloc(1, sizeof(CommandTable)));
    if (!t)
        return nullptr;
    t->capacity = n;
    // A third more slots than commands, and never fewer than one more, so
    // every probe ends at an empty slot.
    t->size = n * 4 / 3;
    // Matters for small tables: n = 2 gives 8 / 3 = 2 slots, raised to 3, and n = 0 gets one slot.
    if (t->size < n + 1)
        t->size = n + 1;
    // Zeroed slots have a null name, which is what marks them empty.
    t->slots = static_cast<CommandSlot*>(std::calloc(static_cast<size_t>(t->size), sizeof(CommandSlot)));
    if (!t->slots || !list_append(&all_tables, reinterpret_cast<intptr_t>(t))) {
        std::free(t->slots);
        std::free(t);
        return nullptr;
    }
    return t;
}

int cmd_table_add(CommandTable* t, const char* name, const char* types, const char* second_types, int min_args,
                  int type_count, int second_count, CmdHandler handler)
{
    // Stopping at capacity, not at size, keeps the empty slot that ends a probe.
    if (t->count >= t->capacity)
        return 0;
    // The upper limits keep the copies below inside the slot's letter arrays.
    if (!name || type_count < 0 || type_count > CMD_MAX_TYPES || second_count < 0 || second_count > CMD_MAX_TYPES)
        return 0;
    int i = cmd_find_slot(t, name);
    if (i < 0)
        return 0;
    CommandSlot& s = t->slots[i];
    // A duplicate name gives -1 and leaves the first entry untouched; other refusals give 0.
    if (s.name)
        return -1;
    s.name = name;
    s.min_args = min_args;
    s.type_count = type_count;
    s.second_count = second_count;
    // A short string leaves the remaining letters 0. A full CMD_MAX_TYPES letters leave no
    // terminator, so readers must go by type_count.
    if (types)
        std::memcpy(s.types, types, strnlen(types, static_cast<size_t>(type_count)));
    if (second_types)
        std::memcpy(s.second_types, second_types, strnlen(second_types, static_cast<size_t>(second_count)));
    s.handler = handler;
    t->count++;
    return 1;
}

void cmd_table_free(CommandTable* t)
{
    if (!t)
        return;
    // Must come before the table is freed, or cmd_free_all_tables would free it again.
    list_remove(&all_tables, reinterpret_cast<intptr_t>(t));
    std::free(t->slots);
    std::free(t);
}

void cmd_free_all_tables(void)
{
    while (all_tables)
        cmd_table_free(reinterpret_cast<CommandTable*>(all_tables->data));
}

int cmd_reset_word_buffers(void)
{
    std::memset(cmd_word_buffers, 0, sizeof cmd_word_buffers);
    list_free(all_tables);
    // Without this, the next cmd_table_new would append to freed nodes.
    all_tables = nullptr;
    return 1;
}
