// The sequence manager's row ids: for every bar and track the number
// row x 1000000 + track index, the list of all of them and the list of the
// selected ones (row 0's first id when nothing is selected), shown in two
// list gadgets of the window "Interpol". A click on an id in the first list
// selects it, one in the second lets it go.
#include "modeler/seq/seqman_internal.h"

#include <cstdio>
#include <string>

#include "base/list.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

namespace {

// Whether the selection is only row 0's first id standing in for none.
bool standing_in = false;

intptr_t id_of(int row, int track) { return static_cast<intptr_t>(row) * SEQMAN_ROW_ID_STEP + track; }

// "1000003 Ring: Steig": the id, the bar's sequence and the track's name.
const char* id_text(intptr_t id)
{
    static char text[120];
    const int row = static_cast<int>(id / SEQMAN_ROW_ID_STEP), track = static_cast<int>(id % SEQMAN_ROW_ID_STEP);
    const SequenceRecord* s = SEQ(list_nth_data(seqman.bars, row));
    const Track* t = s && s->tracks ? trkset_get_track(s->tracks, track) : nullptr;
    snprintf(text, sizeof text, "%ld %s: %s", static_cast<long>(id), s ? s->name : "", t ? t->name : "");
    return text;
}

void show_lists()
{
    tgad_list_set_items(seqman.all_list, seqman.row_ids);
    tgad_list_set_items(seqman.selected_list, seqman.selected_ids);
}

void select_ids(intptr_t, ListNode* chosen)
{
    if (standing_in) {
        list_free(seqman.selected_ids);
        seqman.selected_ids = nullptr;
        standing_in = false;
    }
    for (ListNode* n = chosen; n; n = n->next)
        if (!list_find(n->data, seqman.selected_ids))
            list_append(&seqman.selected_ids, n->data);
    list_free(chosen);
    seqman_update_row_ids();
}

void release_ids(intptr_t, ListNode* chosen)
{
    for (ListNode* n = chosen; n; n = n->next)
        list_remove(&seqman.selected_ids, n->data);
    list_free(chosen);
    seqman_update_row_ids();
}

}  // namespace

void seqman_update_row_ids(void)
{
    list_free(seqman.row_ids);
    seqman.row_ids = nullptr;
    int row = 0;
    for (ListNode* n = seqman.bars; n; n = n->next, row++) {
        const SequenceRecord* s = SEQ(n->data);
        for (int k = 0; k < s->track_count; k++)
            list_append(&seqman.row_ids, id_of(row, k));
    }
    // Selected ids whose bar or track went are dropped; without any, row 0's
    // first id stands for the selection.
    for (ListNode* n = seqman.selected_ids; n;) {
        ListNode* next = n->next;
        if (!list_find(n->data, seqman.row_ids))
            list_remove(&seqman.selected_ids, n->data);
        n = next;
    }
    if (!seqman.selected_ids && seqman.row_ids)
        standing_in = list_append(&seqman.selected_ids, seqman.row_ids->data) != 0;
    show_lists();
}

int make_id_lists(TwinWindow* win, int x, int y, int w, int h)
{
    seqman.all_list = tgad_list_view(win, x, y, w, h, nullptr, nullptr, 0, TGAD_LIST_SINGLE_CLICK, id_text, select_ids);
    seqman.selected_list =
        tgad_list_view(win, x + w + 10, y, w, h, nullptr, nullptr, 0, TGAD_LIST_SINGLE_CLICK, id_text, release_ids);
    if (!seqman.all_list || !seqman.selected_list)
        return 0;
    tgad_realize(seqman.all_list);
    tgad_realize(seqman.selected_list);
    return 1;
}

void free_row_ids(void)
{
    list_free(seqman.row_ids);
    list_free(seqman.selected_ids);
    seqman.row_ids = seqman.selected_ids = nullptr;
    standing_in = false;
}
