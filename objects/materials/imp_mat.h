// Material remapping of the file readers: a material read that equals one
// already present is noted with the existing one, users are bound through
// the map, and the duplicates are deleted at the end of the read. Also the
// file-name extension changer.
#pragma once

struct QVL_OBJEKT;
struct ListNode;

// Looks in the material list for the first other material equal to m; when
// there is one, notes the pair (m, existing) and answers the existing one,
// else none.
QVL_OBJEKT* imp_mat_note_duplicate(QVL_OBJEKT* m);
// The existing material noted for m (followed on while that one is noted
// too), or m itself.
QVL_OBJEKT* imp_mat_map(QVL_OBJEKT* m);
// 1 when m is noted as a duplicate.
int imp_mat_is_duplicate(const QVL_OBJEKT* m);
// Deletes every noted duplicate and empties the list.
void imp_mat_delete_duplicates(void);
// Empties the list without deleting anything.
void imp_mat_forget(void);

// Copies name into out (out_size bytes), cut at its last "." (none: nothing
// cut), and appends "." and the extension. 0 when the result does not fit.
int app_change_extension(const char* name, const char* extension, char* out, unsigned out_size);
