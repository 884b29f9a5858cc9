// Folder names in the form they are given: the suite's ("c:\qvl3\") or the
// host's ("/home/user/qvl3/").
#pragma once

// The separator that continues a folder name in its own form: "/" for a
// host path (one with "/" and no "\"), "\" for the suite's form
// ("c:\qvl3") and for a name with no separator yet.
char file_separator_for(const char* folder);
