/*
 * Holds the table the wrappers consult and their fallback file check.
 */
#include "pictures/pic_services.h"

#include "base/bfile.h"

PictureServices pic_svc = {};

void pic_services_reset() { pic_svc = PictureServices{}; }

// A null name gives 0.
int pic_file_exists_in_base(const char* name) { return name && file_exists(name) ? 1 : 0; }
