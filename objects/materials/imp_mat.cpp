// Material remapping and the extension changer.
#include "objects/materials/imp_mat.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/materials/grund_mat.h"

namespace {
struct RemapPair {
    QVL_OBJEKT* read;
    QVL_OBJEKT* existing;
};
ListNode* remap_list = nullptr;

RemapPair* pair_of(const ListNode* n) { return reinterpret_cast<RemapPair*>(n->data); }
}  // namespace

QVL_OBJEKT* imp_mat_note_duplicate(QVL_OBJEKT* m)
{
    if (!m)
        return nullptr;
    // A material is noted once: a second pair would have it deleted twice.
    if (imp_mat_is_duplicate(m))
        return imp_mat_map(m);
    for (ListNode* n = MaterialList; n; n = n->next) {
        auto* other = reinterpret_cast<QVL_OBJEKT*>(n->data);
        if (other == m || imp_mat_is_duplicate(other))
            continue;
        if (obj_get_type(other) != obj_get_type(m) || !obj_equals(m, other))
            continue;
        auto* p = static_cast<RemapPair*>(malloc(sizeof(RemapPair)));
        if (!p)
            return nullptr;
        p->read = m;
        p->existing = other;
        if (!list_append(&remap_list, reinterpret_cast<intptr_t>(p))) {
            free(p);
            return nullptr;
        }
        return other;
    }
    return nullptr;
}

QVL_OBJEKT* imp_mat_map(QVL_OBJEKT* m)
{
    // The existing material of a pair may have been noted as a duplicate
    // itself afterwards (texture materials are compared in file order, each
    // against those not yet noted): the chain is followed to the material
    // that stays. Every pair's existing material was not noted when the pair
    // was made, so the chain has no loop.
    for (ListNode* n = remap_list; n;) {
        if (pair_of(n)->read == m) {
            m = pair_of(n)->existing;
            n = remap_list;
        } else {
            n = n->next;
        }
    }
    return m;
}

int imp_mat_is_duplicate(const QVL_OBJEKT* m)
{
    for (ListNode* n = remap_list; n; n = n->next)
        if (pair_of(n)->read == m)
            return 1;
    return 0;
}

void imp_mat_delete_duplicates(void)
{
    ListNode* list = remap_list;
    remap_list = nullptr;
    for (ListNode* n = list; n; n = n->next) {
        obj_delete(pair_of(n)->read);
        free(pair_of(n));
    }
    list_free(list);
}

void imp_mat_forget(void)
{
    for (ListNode* n = remap_list; n; n = n->next)
        free(pair_of(n));
    list_free(remap_list);
    remap_list = nullptr;
}

int app_change_extension(const char* name, const char* extension, char* out, unsigned out_size)
{
    if (!out || out_size == 0)
        return 0;
    std::string s = name ? name : "";
    size_t dot = s.rfind('.');
    if (dot != std::string::npos)
        s.erase(dot);
    s += '.';
    s += extension ? extension : "";
    if (s.size() + 1 > out_size) {
        out[0] = '\0';
        return 0;
    }
    memcpy(out, s.c_str(), s.size() + 1);
    return 1;
}
