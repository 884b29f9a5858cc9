// The sequence manager in the running modeler: bars of sequences, keys
// recorded and deleted by the tools, bars dropped on bars, keys dragged on
// the time line, and the keys that change the shown range.
#include <array>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "animation/sequence.h"
#include "tests/modeler/app_fixture.h"
#include "tests/modeler/requester_answers.h"
#include "animation/seq_path.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "platform/presenter.h"
#include "modeler/help/help.h"
#include "modeler/views/graph.h"
#include "modeler/seq/seqman.h"
#include "tovak/tgad.h"
#include "objects/system/services.h"
#include "tovak/twin_screen.h"
#include "pictures/anim.h"
#include "modeler/views/view.h"
#include "modeler/views/dm.h"
#include "modeler/render/player.h"
#include "modeler/edit/edit_mode.h"

namespace shell_test {
namespace {

IconToolButton* tool(const char* name)
{
    for (ListNode* n = seqman.iw ? seqman.iw->tools : nullptr; n; n = n->next)
        if (std::string(reinterpret_cast<IconToolButton*>(n->data)->name) == name)
            return reinterpret_cast<IconToolButton*>(n->data);
    return nullptr;
}

intptr_t w(SequenceRecord* s) { return reinterpret_cast<intptr_t>(s); }
const Track* track(SequenceRecord* s, int i) { return trkset_get_track(s->tracks, i); }

// A body with a sequence, shown as a bar.
SequenceRecord* animated_body(const char* name, float x)
{
    QVL_OBJEKT* o = obj_create(CLS_DREI_OBJEKT);
    obj_set_name(o, name);
    obj_prop_read(o, 1, 0, &x);
    char msg[100] = "";
    EXPECT_EQ(seq_new_for_object(o, msg), 1) << msg;
    seq_show_for_object(o, 1);
    return seq_find_for_object(o);
}

class SeqManager : public App {};

TEST_F(SeqManager, SnapRecordsKeysAndDelOnlyWhereAKeyIs)
{
    step([] {
        seq_toggle_window();
        ASSERT_TRUE(seqman.window && seqman.window->open);
        SequenceRecord* s = animated_body("Kugel", 3.0f);
        ASSERT_TRUE(s);
        EXPECT_EQ(seqman.bar_count, 1);
        EXPECT_FLOAT_EQ(seq_state.current_time, 5.0f);

        // Snap dropped on the bar: keys at the current time with the body's
        // values, then the time moves on by a tenth of the shown span.
        tool("Snap")->object(w(s));
        ASSERT_EQ(track(s, 0)->key_count, 1);
        EXPECT_FLOAT_EQ(track(s, 0)->times[0], 5.0f);
        EXPECT_FLOAT_EQ(track(s, 0)->values[0], 3.0f);
        EXPECT_EQ(track(s, 6)->key_count, 1);
        EXPECT_FLOAT_EQ(seq_state.current_time, 6.0f);

        // The click records for the selected bars only (the time moves on
        // all the same).
        tool("Snap")->click();
        EXPECT_EQ(track(s, 0)->key_count, 1);
        EXPECT_FLOAT_EQ(seq_state.current_time, 7.0f);
        s->select_mark = 1;
        tool("Snap")->click();
        EXPECT_EQ(track(s, 0)->key_count, 2);
        EXPECT_FLOAT_EQ(track(s, 0)->times[1], 7.0f);
        EXPECT_FLOAT_EQ(seq_state.current_time, 8.0f);

        // Del at a place of the bar without a key does nothing; on a key it
        // deletes that key in every track.
        int y = seqman_row_centre(s);
        tool("Del")->position(seqman_x_of(8.5f), y);
        EXPECT_EQ(track(s, 0)->key_count, 2);
        tool("Del")->position(seqman_x_of(7.0f), y);
        ASSERT_EQ(track(s, 0)->key_count, 1);
        EXPECT_FLOAT_EQ(track(s, 0)->times[0], 5.0f);
        EXPECT_EQ(track(s, 5)->key_count, 1);

        // Refused while an animation runs.
        anim_running = 1;
        tool("Snap")->object(w(s));
        anim_running = 0;
        EXPECT_EQ(track(s, 0)->key_count, 1);
        EXPECT_EQ(boxes_with("Nicht erlaubt, wenn eine Animation laeuft"), 1);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

TEST_F(SeqManager, BarsDroppedOnBarsReorderOrCopyKeys)
{
    step([] {
        seq_toggle_window();
        SequenceRecord* a = animated_body("Erster", 1.0f);
        SequenceRecord* b = animated_body("Zweiter", 2.0f);
        SequenceRecord* c = animated_body("Dritter", 3.0f);
        ASSERT_TRUE(a && b && c);
        ASSERT_EQ(seqman.bar_count, 3);
        // Label dropped on a label: in front of the target.
        seqman_drop_bar(w(c), w(a));
        EXPECT_EQ(list_nth_data(seqman.bars, 0), w(c));
        EXPECT_EQ(list_nth_data(seqman.bars, 1), w(a));
        EXPECT_EQ(c->row, 0);
        EXPECT_EQ(b->row, 2);
        EXPECT_EQ(seqman_bar_at(seqman_row_centre(b)), b);

        // Keys of a at 3 and 4; shown range 0-10.
        seq_state.current_time = 3.0f;
        tool("Snap")->object(w(a));
        tool("Snap")->object(w(a));
        ASSERT_EQ(track(a, 0)->key_count, 2);
        // Dropped on its own bar in the time line: refused.
        seqman_place_bar(w(a), seqman_x_of(6.0f), seqman_row_centre(a));
        EXPECT_EQ(boxes_with("Auf andere Sequenz schieben"), 1);
        EXPECT_EQ(track(a, 0)->key_count, 2);
        // On b's bar at 6: the keys copied to 6 and 7.
        seqman_place_bar(w(a), seqman_x_of(6.0f), seqman_row_centre(b));
        ASSERT_EQ(track(b, 0)->key_count, 2);
        EXPECT_NEAR(track(b, 0)->times[0], 6.0f, 0.05f);
        EXPECT_NEAR(track(b, 0)->times[1] - track(b, 0)->times[0], 1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(track(b, 0)->values[0], 1.0f);

        // A sequence bound as the scene reader binds it gets its bar.
        QVL_OBJEKT* o = obj_create(CLS_DREI_OBJEKT);
        obj_set_name(o, "Gelesen");
        SequenceRecord* r = seq_new_record("Gelesen", obj_prop_count(o));
        for (int i = 0; i < r->track_count; i++)
            seq_add_track(r, trk_new(obj_prop_name(o, i)));
        ASSERT_EQ(seq_bind_object(r, o, nullptr, 0), 1);
        EXPECT_EQ(seqman.bar_count, 4);
        EXPECT_EQ(list_nth_data(seqman.bars, 3), w(r));
        // A freed sequence leaves its bar.
        tool("Del")->object(w(b));
        EXPECT_EQ(seqman.bar_count, 3);
        EXPECT_FALSE(list_find(w(b), seqman.bars));
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

TEST_F(SeqManager, TheBarScrollerShowsTheBarsThatDoNotFit)
{
    step([] {
        seq_toggle_window();
        std::vector<SequenceRecord*> bars;
        for (int i = 0; bars.size() < 3 || seqman.visible_rows >= seqman.bar_count; i++) {
            ASSERT_LT(i, 60);
            bars.push_back(animated_body(("Koerper" + std::to_string(i)).c_str(), 1.0f));
            seqman_redraw();
        }
        ASSERT_GT(seqman.visible_rows, 0);
        const int hidden = seqman.bar_count - seqman.visible_rows;
        EXPECT_EQ(seqman.first_visible, 0);
        struct Case {
            float fraction;
            int first;
        } cases[] = {{1.0f, hidden}, {2.0f, hidden}, {0.0f, 0}, {-1.0f, 0}, {0.5f, hidden / 2}};
        for (const Case& c : cases) {
            seqman_scroll_bars(c.fraction);
            EXPECT_EQ(seqman.first_visible, c.first) << c.fraction;
        }
        // Scrolled to the end, the last bar lies in the bar area.
        seqman_scroll_bars(1.0f);
        SequenceRecord* last = bars.back();
        EXPECT_LE(seqman_row_centre(last), seqman.bar_bottom);
        EXPECT_EQ(seqman_bar_at(seqman_row_centre(last)), last);
        EXPECT_EQ(seqman_bar_at(seqman_row_centre(bars[static_cast<size_t>(hidden)])),
                  bars[static_cast<size_t>(hidden)]);
    });
    end_with_ende();
    run();
}

TEST_F(SeqManager, TheCurveGraphFollowsTheShownRange)
{
    step([] {
        seq_toggle_window();
        ASSERT_TRUE(seqman.graph && seqman.interpol);
        seqman_key('>');
        EXPECT_FLOAT_EQ(seqman.graph->vx0, seq_state.shown_start);
        EXPECT_FLOAT_EQ(seqman.graph->vx1, seq_state.shown_end);
        EXPECT_FLOAT_EQ(seqman.graph->vy0, -1.0f);
        EXPECT_FLOAT_EQ(seqman.graph->vy1, 1.0f);
        EXPECT_EQ(seqman.graph->x0, seqman.x0);
        EXPECT_EQ(seqman.graph->x1, seqman.x1);
        seqman_key('+');
        EXPECT_FLOAT_EQ(seqman.graph->vx0, seq_state.shown_start);
        EXPECT_FLOAT_EQ(seqman.graph->vx1, seq_state.shown_end);
    });
    end_with_ende();
    run();
}

TEST_F(SeqManager, KeysChangeTheShownRangeAndAKeyFollowsTheMouse)
{
    step([] {
        seq_toggle_window();
        SequenceRecord* s = animated_body("Wuerfel", 0.0f);
        ASSERT_TRUE(s);
        TwinWindow* win = seqman.window;
        struct Case {
            int key;
            float start, end;
        } cases[] = {{'>', -5.0f, 15.0f}, {'<', 0.0f, 10.0f}, {'+', 1.0f, 11.0f}, {'-', 0.0f, 10.0f}};
        for (const Case& k : cases) {
            twin_key_event(win, k.key);
            EXPECT_FLOAT_EQ(seq_state.shown_start, k.start) << char(k.key);
            EXPECT_FLOAT_EQ(seq_state.shown_end, k.end) << char(k.key);
        }
        // Without keys "z" shows 0 to 1; with keys 4 and 6 it widens by 10%.
        twin_key_event(win, 'z');
        EXPECT_FLOAT_EQ(seq_state.shown_start, 0.0f);
        EXPECT_FLOAT_EQ(seq_state.shown_end, 1.0f);
        seq_state.shown_start = 0.0f, seq_state.shown_end = 10.0f;
        seq_state.current_time = 4.0f;
        tool("Snap")->object(w(s));
        seq_state.current_time = 6.0f;
        tool("Snap")->object(w(s));
        twin_key_event(win, 'Z');
        EXPECT_NEAR(seq_state.shown_start, 3.8f, 1e-5f);
        EXPECT_NEAR(seq_state.shown_end, 6.2f, 1e-5f);

        // A press on the bar grabs the nearest key; moving drags it in every
        // track, held between its neighbours.
        seq_state.shown_start = 0.0f, seq_state.shown_end = 10.0f;
        seqman_redraw();
        int y = seqman_row_centre(s);
        twin_button_event(win, seqman_x_of(4.2f), y, TWIN_LEFT_DOWN);
        EXPECT_EQ(seqman.drag_mode, 6);
        twin_move_event(win, seqman_x_of(5.0f), y);
        twin_button_event(win, seqman_x_of(5.0f), y, TWIN_LEFT_UP);
        EXPECT_NEAR(track(s, 0)->times[0], 5.0f, 0.05f);
        EXPECT_FLOAT_EQ(track(s, 6)->times[0], track(s, 0)->times[0]);
        twin_button_event(win, seqman_x_of(5.0f), y, TWIN_LEFT_DOWN);
        twin_move_event(win, seqman_x_of(9.0f), y);
        twin_button_event(win, seqman_x_of(9.0f), y, TWIN_LEFT_UP);
        EXPECT_LT(track(s, 0)->times[0], 6.0f);
        EXPECT_FALSE(seqman.drag_active);

        // Esc takes the window off the screen.
        twin_key_event(win, 27);
        EXPECT_FALSE(win->open);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// A press in the bar area below the last bar grabs no key: dragging from
// there leaves the one bar's keys where they are.
TEST_F(SeqManager, APressBelowTheBarsMovesNoKey)
{
    SequenceRecord* s = nullptr;
    int x = 0, y = 0;
    step([&] {
        seq_toggle_window();
        s = animated_body("Wuerfel", 0.0f);
        ASSERT_TRUE(s);
        seq_state.shown_start = 0.0f, seq_state.shown_end = 10.0f;
        for (float t : {2.4f, 6.0f}) {
            seq_state.current_time = t;
            tool("Snap")->object(w(s));
        }
        seq_state.shown_start = 0.0f, seq_state.shown_end = 10.0f;
        seqman_redraw();
        TwinWindow* win = seqman.window;
        x = seqman_x_of(2.5f);
        y = seqman.bar_bottom - 3;
        ASSERT_GT(y, seqman_row_centre(s) + 2 * seqman.row_height);
        plat_test_mouse_down(win->x + x, win->y + y, 0);
    });
    step([&] { plat_test_mouse_move(seqman.window->x + seqman_x_of(6.6f), seqman.window->y + y); });
    step([&] { plat_test_mouse_up(seqman.window->x + seqman_x_of(6.6f), seqman.window->y + y, 0); });
    step([&] {
        EXPECT_FALSE(seqman.drag_active);
        EXPECT_FLOAT_EQ(track(s, 0)->times[0], 2.4f);
        EXPECT_FLOAT_EQ(track(s, 0)->times[1], 6.0f);
        // The bar's own row finds the bar; the row below it none.
        EXPECT_EQ(seqman_bar_at(seqman_row_centre(s)), s);
        EXPECT_EQ(seqman_bar_at(y), nullptr);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

TEST_F(SeqManager, PfadShowsTheMotionPathOfABodyInThePlotList)
{
    step([] {
        seq_toggle_window();
        SequenceRecord* s = animated_body("Ball", 0.0f);
        ASSERT_TRUE(s);
        // Not in the plot-body list: refused.
        tool("Pfad")->object(w(s));
        EXPECT_EQ(boxes_with("nur fuer Objekte, die in der PKL sind"), 1);
        ASSERT_EQ(pkl_add_object(pkl_main_id, GEO(s->object)), 1);
        seq_state.current_time = 1.0f;
        tool("Snap")->object(w(s));
        tool("Pfad")->object(w(s));
        ASSERT_TRUE(s->path);
        EXPECT_TRUE(obj_is_a(s->path, CLS_SEQUENZ_PFAD));
        char name[OBJ_NAME_LEN] = "";
        obj_get_name(s->path, name);
        EXPECT_STREQ(name, "Ball_pfad");
        EXPECT_TRUE(pkl_contains(pkl_main_id, GEO(s->path)));
        EXPECT_EQ(GEO(s->path)->points.count, 1);
        // A key set from a point with the redraw flag reaches the path.
        const float p[3] = {4.0f, 0.0f, 0.0f};
        char msg[100] = "";
        ASSERT_EQ(seq_eval_object_sequence(s->object, 3.0f, p, 1, msg), 1) << msg;
        EXPECT_EQ(GEO(s->path)->points.count, 2);
        EXPECT_GT(reinterpret_cast<SEQPF*>(GEO(s->path))->samples.count, 2);
        // Dropped again: the path goes.
        QVL_OBJEKT* path = s->path;
        tool("Pfad")->object(w(s));
        EXPECT_FALSE(s->path);
        EXPECT_FALSE(list_find(reinterpret_cast<intptr_t>(path), ObjectWorld));
        // Made again, it goes after the event once its body leaves the list.
        tool("Pfad")->object(w(s));
        path = s->path;
        ASSERT_TRUE(path);
        pkl_remove_object(pkl_main_id, GEO(s->object));
        EXPECT_FALSE(s->path);
    });
    step([] {
        for (ListNode* n = ObjectWorld; n; n = n->next)
            EXPECT_FALSE(obj_is_a(reinterpret_cast<QVL_OBJEKT*>(n->data), CLS_SEQUENZ_PFAD));
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// "Prev" plays the sequences of bodies in the plot-body list over the
// interval until Esc; without any sequence, or without such a body, it
// refuses, each with its own notice.
TEST_F(SeqManager, PrevPlaysTheIntervalUntilEsc)
{
    step([] {
        seq_toggle_window();
        tool("Prev")->click();
        EXPECT_EQ(boxes_with("Keine Sequenz da"), 1);
        EXPECT_EQ(boxes_with("Eine Prev-Anim kann ich nur von Sequenzen machen, deren Geo-Objekte in der PKL sind"), 0);
        SequenceRecord* s = animated_body("Kugel", 0.0f);
        ASSERT_TRUE(s);
        float v[7] = {};
        obj_prop_write(s->object, 7, 0, v);
        v[0] = 0.0f;
        trkset_insert_keys(s->tracks, 0.0f, v);
        v[0] = 4.0f;
        trkset_insert_keys(s->tracks, 1.0f, v);
        seq_state.interval_start = 0.5f;
        seq_state.interval_end = 1.0f;
        seq_state.current_time = 0.0f;
        pkl_clear_objects(app.main_pkl);
        tool("Prev")->click();
        EXPECT_EQ(boxes_with("Eine Prev-Anim kann ich nur von Sequenzen machen, deren Geo-Objekte in der PKL sind"), 1);
        EXPECT_EQ(boxes_with("Keine Sequenz da"), 1);
        EXPECT_FLOAT_EQ(seq_state.current_time, 0.0f);

        pkl_add_object(app.main_pkl, GEO(s->object));
        twin_to_front(seqman.window);
        plat_test_key(VK_ESCAPE, 27);
        tool("Prev")->object(w(s));
        // It ran inside the interval and moved the body with it; Esc ended it
        // and left the window open.
        EXPECT_GE(seq_state.current_time, 0.5f);
        EXPECT_LE(seq_state.current_time, 1.0f);
        float x = -1.0f;
        obj_prop_write(s->object, 1, 0, &x);
        EXPECT_NEAR(x, 4.0f * seq_state.current_time, 1e-3f);
        EXPECT_TRUE(seqman.window->open);
    });
    end_with_ende();
    run();
}

// "Info" dropped on a bar shows every line of the sequence's text, from its
// name on: the sequence, its object, the rule outside the keys, the aim.
TEST_F(SeqManager, InfoShowsEveryLineOfTheSequence)
{
    step([] {
        seq_toggle_window();
        SequenceRecord* s = animated_body("Kugel", 0.0f);
        SequenceRecord* t = animated_body("Ziel", 0.0f);
        ASSERT_TRUE(s && t);
        s->flags |= SEQ_AIM;
        s->target = t->object;
        keep_info_windows = true;
        tool("Info")->object(w(s));
        ASSERT_TRUE(help_windows);
        auto* hw = reinterpret_cast<HelpWindow*>(help_windows->data);
        std::vector<std::string> shown(hw->text, hw->text + hw->text_lines);
        const std::vector<std::string> expected = {"Sequenz " + std::string(s->name), "->Objekt Kugel",
                                                   "Interpolation ausserhalb des Bereichs:", "Konstant",
                                                   "Zielt auf Ziel"};
        ASSERT_GE(shown.size(), expected.size());
        shown.resize(expected.size());
        EXPECT_EQ(shown, expected);
        help_close(hw);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// "Edit" dropped on a bar sets the chosen rule outside the keys on every
// track of the sequence, the last included; no choice changes nothing.
TEST_F(SeqManager, EditSetsTheChosenRuleOnEveryTrack)
{
    step([] {
        seq_toggle_window();
        SequenceRecord* s = animated_body("Kugel", 0.0f);
        ASSERT_TRUE(s);
        ASSERT_GT(s->track_count, 1);
        const struct {
            std::vector<int> chosen;
            uint32_t flags;
        } cases[] = {{{4}, TRK_PENDULUM}, {{}, TRK_PENDULUM}, {{1}, TRK_LINEAR}, {{3}, TRK_CYCLIC_OFFSET}};
        for (const auto& c : cases) {
            choices = c.chosen;
            choice_titles.clear();
            tool("Edit")->object(w(s));
            EXPECT_EQ(choice_titles, std::vector<std::string>{"Flags"});
            for (int i = 0; i < s->track_count; i++)
                EXPECT_EQ(trk_get_flags(track(s, i)), c.flags) << i;
        }
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

std::vector<intptr_t> ids(ListNode* list)
{
    std::vector<intptr_t> out;
    for (ListNode* n = list; n; n = n->next)
        out.push_back(n->data);
    return out;
}

// A click on the n-th line of a list gadget of "Interpol".
void click_line(int list, int n)
{
    auto* lv = reinterpret_cast<TgadListView*>(tgad_find(list));
    ASSERT_TRUE(lv);
    ASSERT_LT(n, lv->visible);
    const int y = lv->lines_y + n * lv->line_h + lv->line_h / 2;
    twin_button_event(seqman.interpol, lv->lines_x + 4, y, TWIN_LEFT_DOWN);
    twin_button_event(seqman.interpol, lv->lines_x + 4, y, TWIN_LEFT_UP);
}

// The row ids: row x 1000000 + track for every bar's track, in the bars'
// order; the selection is row 0's first id until ids are clicked in the
// first list, and follows the bars when they are reordered or go.
TEST_F(SeqManager, RowIdsListEveryTrackAndTheSelection)
{
    step([] {
        seq_toggle_window();
        SequenceRecord* a = animated_body("Erster", 0.0f);
        SequenceRecord* b = animated_body("Zweiter", 0.0f);
        ASSERT_TRUE(a && b);
        const int n = a->track_count;
        ASSERT_GT(n, 2);
        std::vector<intptr_t> all;
        for (int row = 0; row < 2; row++)
            for (int k = 0; k < n; k++)
                all.push_back(row * 1000000 + k);
        EXPECT_EQ(ids(seqman.row_ids), all);
        EXPECT_EQ(ids(seqman.selected_ids), std::vector<intptr_t>{0});
        auto* shown = reinterpret_cast<TgadListView*>(tgad_find(seqman.all_list));
        ASSERT_TRUE(shown);
        EXPECT_EQ(list_count(shown->items), 2 * n);
        EXPECT_STREQ(shown->item_text(1000002), (std::string("1000002 Zweiter: ") + track(b, 2)->name).c_str());

        twin_open_window(seqman.interpol);
    });
    step([] {
        // Clicked in the first list: the ids are the selection, in the order
        // clicked; clicked in the second, an id lets go.
        click_line(seqman.all_list, 3);
        click_line(seqman.all_list, 1);
        EXPECT_EQ(ids(seqman.selected_ids), (std::vector<intptr_t>{3, 1}));
        click_line(seqman.selected_list, 0);
        EXPECT_EQ(ids(seqman.selected_ids), std::vector<intptr_t>{1});
        EXPECT_EQ(list_count(reinterpret_cast<TgadListView*>(tgad_find(seqman.selected_list))->items), 1);

        // The bars reordered: the ids follow the rows. When the ids of the
        // selection go with their bar, row 0's first id stands in.
        SequenceRecord* first = reinterpret_cast<SequenceRecord*>(seqman.bars->data);
        SequenceRecord* second = reinterpret_cast<SequenceRecord*>(seqman.bars->next->data);
        seqman_drop_bar(w(second), w(first));
        EXPECT_EQ(list_count(seqman.row_ids), list_count(seqman.bars) * first->track_count);
        EXPECT_EQ(ids(seqman.selected_ids), std::vector<intptr_t>{1});
        tool("Del")->object(w(first));
        tool("Del")->object(w(second));
        EXPECT_EQ(seqman.row_ids, nullptr);
        EXPECT_EQ(seqman.selected_ids, nullptr);
        twin_close_window(seqman.interpol);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// The colour index of a pixel of the sequence window, -1 outside.
int seq_pixel(int x, int y)
{
    int w = 0, h = 0;
    BYTE* p = plat_window_buffer(seqman.window->data->hwnd, &w, &h);
    return p && x >= 0 && y >= 0 && x < w && y < h ? p[static_cast<size_t>(y) * w + x] : -1;
}

// A body whose sequence has keys at 1 and 9, shown as a bar.
void keyed_body_shown()
{
    QVL_OBJEKT* o = obj_create(CLS_DREI_OBJEKT);
    obj_set_name(o, "Kugel");
    char msg[100] = "";
    ASSERT_EQ(seq_new_for_object(o, msg), 1) << msg;
    float v[7] = {};
    obj_prop_write(o, 7, 0, v);
    trkset_insert_keys(seq_find_for_object(o)->tracks, 1.0f, v);
    trkset_insert_keys(seq_find_for_object(o)->tracks, 9.0f, v);
    seq_show_for_object(o, 0);
}

// Opened from the menu, the window shows its time line at once: the
// interval band in the cursor row, and the bar of a sequence with keys; a
// relayout of the window (its refresh) draws them again.
TEST_F(SeqManager, TheTimeLineIsDrawnWhenTheWindowOpens)
{
    choose_menu(2, 0, 2, keyed_body_shown);
    auto check = [] {
        ASSERT_TRUE(seqman.window && seqman.window->open);
        ASSERT_EQ(seqman.bar_count, 1);
        const int band_y = (seqman.r0 + seqman.r1) / 2;
        EXPECT_EQ(seq_pixel(seqman_x_of(5.0f) + 8, band_y), app.colours.green);
        EXPECT_EQ(seq_pixel(seqman_x_of(1.0f) - 8, band_y), app.colours.background);
        // The bar: a line from key to key in the text colour on the row
        // centre.
        const int y = seqman_row_centre(reinterpret_cast<SequenceRecord*>(seqman.bars->data));
        EXPECT_EQ(seq_pixel(seqman_x_of(3.0f), y), app.colours.text);
    };
    step(check);
    step([] { icw_relayout(seqman.iw, 1, 0, 0, 0, 0); });
    step(check);
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// A body whose track 0 has keys at 1, 3, 5 and 7 in three segments: linear
// from 1, a step from 3 and smooth from 5.
void body_with_three_segments()
{
    keyed_body_shown();
    SequenceRecord* s = reinterpret_cast<SequenceRecord*>(seqman.bars->data);
    Track* t0 = trkset_get_track(s->tracks, 0);
    ASSERT_EQ(trk_delete_key(t0, 1), 1);
    for (float time : {3.0f, 5.0f, 7.0f})
        ASSERT_EQ(trk_insert_key(t0, 0.0f, time), 1);
    int status = 0;
    ASSERT_EQ(trk_set_segment_kind(t0, 1, SEG_STEP, &status), 1);
    ASSERT_EQ(trk_set_segment_kind(t0, 2, SEG_SMOOTH, &status), 1);
    ASSERT_EQ(trk_segment_count(t0), 3);
}

// Each segment of a bar is drawn from its first key to its last in the
// colour of its kind, with a box on its first key.
TEST_F(SeqManager, EverySegmentOfABarIsDrawnInTheColourOfItsKind)
{
    choose_menu(2, 0, 2, body_with_three_segments);
    step([] {
        ASSERT_EQ(seqman.bar_count, 1);
        seqman_redraw();
        const int y = seqman_row_centre(reinterpret_cast<SequenceRecord*>(seqman.bars->data));
        EXPECT_EQ(seq_pixel(seqman_x_of(2.5f), y), app.colours.text);
        EXPECT_EQ(seq_pixel(seqman_x_of(4.0f), y), app.colours.red);
        EXPECT_EQ(seq_pixel(seqman_x_of(6.0f), y), app.colours.blue);
        EXPECT_EQ(seq_pixel(seqman_x_of(3.0f) + 2, y + 2), app.colours.red);
        EXPECT_EQ(seq_pixel(seqman_x_of(5.0f) + 2, y + 2), app.colours.blue);
        EXPECT_EQ(seq_pixel(seqman_x_of(7.5f), y), app.colours.background);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// A key deleted through its motion path in edit mode leaves the bar: the
// line from key 1 to key 9 is gone once the point of key 9 is deleted.
TEST_F(SeqManager, KeysDeletedOnTheMotionPathLeaveTheBar)
{
    choose_menu(2, 0, 2, keyed_body_shown);
    step([] {
        SequenceRecord* s = reinterpret_cast<SequenceRecord*>(seqman.bars->data);
        ASSERT_EQ(pkl_add_object(pkl_main_id, GEO(s->object)), 1);
        tool("Pfad")->object(w(s));
        ASSERT_TRUE(s->path);
        ASSERT_EQ(GEO(s->path)->points.count, 2);
        const int y = seqman_row_centre(s);
        EXPECT_EQ(seq_pixel(seqman_x_of(5.0f), y), app.colours.text);
        edm_set_object(GEO(s->path));
        ASSERT_EQ(edm_active_set(), 1);
        geo_select_point(GEO(s->path), 1);
        edm_point_button_press(EDM_PT_DELETE_SELECTED);
        EXPECT_EQ(trk_key_count(track(s, 0)), 1);
        EXPECT_NE(seq_pixel(seqman_x_of(5.0f), y), app.colours.text);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// The interval's ends (2 and 8 at the start) are marked in every bar row by
// dotted green dashes, unlike the cursor's solid one: along each end's
// column, away from the bar's line through the row centre, green pixels
// alternate with the row's own.
TEST_F(SeqManager, TheIntervalEndsAreDottedDashesInTheBarRows)
{
    choose_menu(2, 0, 2, keyed_body_shown);
    step([] {
        ASSERT_TRUE(seqman.window && seqman.window->open);
        ASSERT_EQ(seqman.bar_count, 1);
        const int top = seqman.T + 2, centre = top + seqman.row_height / 2;
        for (float t : {seq_state.interval_start, seq_state.interval_end}) {
            const int x = seqman_x_of(t);
            int green = 0, other = 0;
            for (int y = top + 2; y < top + seqman.row_height - 1; y++)
                if (y < centre - 2 || y > centre + 2)
                    (seq_pixel(x, y) == app.colours.green ? green : other)++;
            EXPECT_GT(green, 1) << "t " << t;
            EXPECT_GT(other, 1) << "t " << t;
        }
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// The user's Esc twice while the first frame is recorded: the first stops
// the recording, the second the playback.
void escape_twice(int)
{
    dm_remove_view_hook(escape_twice);
    twin_to_front(app.main_window);
    plat_test_key(VK_ESCAPE, 27);
    plat_test_key(VK_ESCAPE, 27);
}
void escape_once_recording() { dm_add_view_hook(escape_twice); }

// "Wire" refuses without a body in the plot-body list, asks the frame count
// (refusing 1), records the first view until a key and plays the recording
// until Esc.
TEST_F(SeqManager, WireAsksTheCountRecordsAndPlays)
{
    step([] {
        seq_toggle_window();
        SequenceRecord* s = animated_body("Kugel", 0.0f);
        ASSERT_TRUE(s);
        float v[7] = {};
        obj_prop_write(s->object, 7, 0, v);
        trkset_insert_keys(s->tracks, 0.0f, v);
        v[0] = 4.0f;
        trkset_insert_keys(s->tracks, 1.0f, v);
        seq_state.interval_start = 0.25f;
        seq_state.interval_end = 1.0f;
        pkl_clear_objects(app.main_pkl);
        tool("Wire")->click();
        EXPECT_EQ(boxes_with("Eine Wire-Anim kann ich nur von Sequenzen machen, deren Geo-Objekte in der PKL sind"), 1);

        pkl_add_object(app.main_pkl, GEO(s->object));
        // The count typed into the value requester while it waits.
        plat_test_set_idle_hook(requester_answers::answer);
        requester_answers::script({});  // cancelled: nothing is recorded
        seq_state.current_time = 0.0f;
        tool("Wire")->object(w(s));
        EXPECT_FLOAT_EQ(seq_state.current_time, 0.0f);
        EXPECT_EQ(requester_answers::titles, std::vector<std::string>{"Wieviel Bilder"});

        // A count of 1 is refused, 3 taken; a key stops the recording
        // early, the next ends the playback.
        requester_answers::script_counts({1, 3});
        requester_answers::after_last = escape_once_recording;
        tool("Wire")->object(w(s));
        requester_answers::after_last = nullptr;
        plat_test_set_idle_hook(run_step);
        EXPECT_EQ(boxes_with("Mindestens 2 Bilder"), 1);
        EXPECT_TRUE(requester_answers::answers.empty());
        // Stopped before the last of the three times (0.25, 0.625, 1.0).
        EXPECT_GE(seq_state.current_time, 0.25f);
        EXPECT_LT(seq_state.current_time, 1.0f);
        float x = -1.0f;
        obj_prop_write(s->object, 1, 0, &x);
        EXPECT_NEAR(x, 4.0f * seq_state.current_time, 1e-3f);
        EXPECT_TRUE(app.main_window->open);
    });
    end_with_ende();
    run();
}

// "Wire" over a solid view of the sample scene's shaded bodies records the
// view in the display's palette: each recorded frame, through the
// recording's colour map, is the view as it was drawn for that frame, in
// more than two colours; the playback gets the recording in colour.
std::vector<std::vector<BYTE>> drawn_frames;
int shot_x0, shot_y0, shot_w, shot_h;
int frames_checked;

// The view as the Display-Manager drew it, kept per animation time: a
// frame's redraw replaces what was kept for its time, so each time keeps
// what stood on screen when that frame was grabbed.
float snapped_time;

void snap_view(int view)
{
    if (view != dm.views[0])
        return;
    int bw = 0, bh = 0;
    const BYTE* p = plat_window_buffer(app.main_window->data->hwnd, &bw, &bh);
    ASSERT_TRUE(p);
    std::vector<BYTE> pixels;
    for (int y = shot_y0; y < shot_y0 + shot_h; y++)
        pixels.insert(pixels.end(), p + static_cast<size_t>(y) * bw + shot_x0,
                      p + static_cast<size_t>(y) * bw + shot_x0 + shot_w);
    if (!drawn_frames.empty() && seq_state.current_time == snapped_time)
        drawn_frames.back() = pixels;
    else
        drawn_frames.push_back(pixels);
    snapped_time = seq_state.current_time;
}

void check_recording(const char* text)
{
    Animation* anim = player_state.anim;
    if (!*text || !anim)
        return;
    EXPECT_FALSE(anim->flags & ANIM_FLAG_WIRE);
    ASSERT_EQ(anim->frame_count, static_cast<int>(drawn_frames.size()));
    for (int k = 0; k < anim->frame_count; k++) {
        int error = 0;
        ASSERT_EQ(anim_seek_frame(anim, k, &error), 1) << error;
        const uint8_t* map = anim->current_colour_map->colours;
        const uint8_t* pixels = anim->work_frame->data;
        std::set<std::array<int, 3>> colours;
        int differing = 0;
        for (size_t i = 0; i < drawn_frames[static_cast<size_t>(k)].size(); i++) {
            int r = 0, g = 0, b = 0;
            twin_get_palette_entry(app.main_window, drawn_frames[static_cast<size_t>(k)][i], &r, &g, &b);
            const std::array<int, 3> c = {map[3 * pixels[i]], map[3 * pixels[i] + 1], map[3 * pixels[i] + 2]};
            colours.insert(c);
            differing += c != std::array<int, 3>{r, g, b};
        }
        EXPECT_EQ(differing, 0) << "frame " << k;
        EXPECT_GT(colours.size(), 2u) << "frame " << k;
        frames_checked++;
    }
    EXPECT_NE(drawn_frames.front(), drawn_frames.back());
    player_state.stop = 1;
}

TEST_F(SeqManager, WireRecordsASolidViewInThePalettesColours)
{
    const std::string scene = home + "szenen/beispiel.q3";
    std::filesystem::copy_file(QVL3_SAMPLE_SCENE, scene);
    choose_menu(0, 0, 0, [&] { plat_test_filedlg_answer(scene.c_str()); });
    static SequenceRecord* s = nullptr;
    step([] {
        QVL_OBJEKT* body = first_body(pkl_get_objects(app.main_pkl));
        ASSERT_TRUE(body) << transcript_text();
        char msg[100] = "";
        ASSERT_EQ(seq_new_for_object(body, msg), 1) << msg;
        s = seq_find_for_object(body);
        std::vector<float> v(static_cast<size_t>(s->track_count));
        obj_prop_write(body, s->track_count, 0, v.data());
        trkset_insert_keys(s->tracks, 0.0f, v.data());
        v[0] += 3.0f;
        trkset_insert_keys(s->tracks, 1.0f, v.data());
        seq_toggle_window();
        seq_show_for_object(body, 1);
        seq_state.interval_start = 0.0f;
        seq_state.interval_end = 1.0f;
        twin_to_front(app.main_window);
        plat_test_type("D");  // the Display-Manager to the front
    });
    step([] { plat_test_type("g"); });  // its view solid
    step([] {
        ASSERT_TRUE(view_has_zbuffer(dm.views[0]));
        int x1 = 0, y1 = 0;
        ASSERT_TRUE(view_get_rect(dm.views[0], &shot_x0, &shot_y0, &x1, &y1));
        shot_w = (x1 - shot_x0 + 1) / 16 * 16;
        shot_h = y1 - shot_y0 + 1;
        drawn_frames.clear();
        frames_checked = 0;
        auto saved_info = player_info_fn;
        ASSERT_TRUE(dm_add_view_hook(snap_view));
        player_info_fn = check_recording;
        plat_test_set_idle_hook(requester_answers::answer);
        requester_answers::script_counts({3});
        tool("Wire")->object(w(s));
        plat_test_set_idle_hook(run_step);
        dm_remove_view_hook(snap_view);
        player_info_fn = saved_info;
        EXPECT_EQ(drawn_frames.size(), 3u);
        EXPECT_EQ(frames_checked, 3);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
}  // namespace shell_test
