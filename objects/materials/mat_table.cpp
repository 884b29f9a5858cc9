// Material table of the texture material: the lines of the table window and
// the materials a slot may take.
#include <cstdio>

#include "base/list.h"
#include "objects/materials/textur_mat.h"

int txm_table_line(QVL_OBJEKT* m, int i, char* out)
{
    if (i < 0 || i >= TXM_SLOTS || !out)
        return 0;
    QVL_OBJEKT* slot = txm_get_slot(m, i);
    std::snprintf(out, 64, "Mat.%2d:%s", i, slot ? slot->name : "------------");
    return 1;
}

ListNode* txm_table_candidates(void)
{
    ListNode* list = nullptr;
    for (ListNode* n = MaterialList; n; n = n->next) {
        QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        if (o && !obj_is_a(o, CLS_TEXTUR_MAT) && !list_append(&list, n->data)) {
            list_free(list);
            return nullptr;
        }
    }
    return list;
}
