// The object command table of the modeler: commands that create, find and
// change objects by name, on the generic command tables of the base library.
#pragma once
#include <cstdint>

#include "base/cmdtable.h"

struct QVL_OBJEKT;
struct GEO_OBJEKT;

extern CommandTable* cmd_object_table;
int cmd_register_commands(void);
void cmd_free_commands(void);

// Object lookup of the handlers: the object named (case ignored), of the
// class when class_id is not 0, allowed by its lock when mask is not 0.
QVL_OBJEKT* cmd_lookup_object(const char* name, int* error, char* msg, uint32_t mask, int class_id);
int cmd_find_link(GEO_OBJEKT* o, const char* link, char* msg);
