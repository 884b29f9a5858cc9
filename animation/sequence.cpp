// Sequence records: creation, binding, lookup and freeing, and the hooks
// through which the object model's scene file reaches them.
#include "animation/sequence.h"

#include <cstdlib>
#include <cstring>

#include "base/list.h"
#include "objects/classes.h"
#include "objects/qvl_objekt.h"
#include "objects/scene_file.h"
#include "objects/svc_anim.h"

namespace {
ListNode *sequences = nullptr;

SequenceRecord *as_seq(void *p) { return static_cast<SequenceRecord *>(p); }
}  // namespace

ListNode *seq_list(void) { return sequences; }

SequenceRecord *seq_new_record(const char *name, int track_count)
{
  if (track_count < 0) return nullptr;
  auto *s = static_cast<SequenceRecord *>(calloc(1, sizeof(SequenceRecord)));
  if (!s) return nullptr;
  if (name) strncpy(s->name, name, SEQ_NAME_LEN - 1);
  s->track_count = track_count;
  s->tracks = trkset_new(s->name, 0, nullptr);
  s->prop_names =
      static_cast<const char **>(calloc(static_cast<size_t>(track_count) + 1, sizeof(char *)));
  if (!s->tracks || !s->prop_names) {
    trkset_free(s->tracks);
    free(s->prop_names);
    free(s);
    return nullptr;
  }
  return s;
}

int seq_add_track(SequenceRecord *s, Track *t)
{
  if (!s || !t) return 0;
  return trkset_add_track(s->tracks, t);
}

int seq_bind_object(SequenceRecord *s, QVL_OBJEKT *o, QVL_OBJEKT *target, uint32_t flags)
{
  if (!s || !o) return 0;
  if (!list_push_front(&sequences, reinterpret_cast<intptr_t>(s))) {
    seq_free(s);
    return 0;
  }
  for (int i = 0; i < s->track_count; i++) {
    Track *t = trkset_get_track(s->tracks, i);
    s->prop_names[i] = t ? t->name : "";
  }
  s->select_mark = 0;
  s->object = o;
  s->flags = flags;
  s->target = target;
  if (obj_prop_count(o) > s->track_count || s->tracks->count < s->track_count) {
    seq_free(s);
    return 0;
  }
  return 1;
}

void seq_free(SequenceRecord *s)
{
  if (!s) return;
  list_free(s->key_marks);
  trkset_free(s->tracks);
  list_remove(&sequences, reinterpret_cast<intptr_t>(s));
  free(s->prop_names);
  if (s->object && obj_is_a(s->object, CLS_GEO_OBJEKT))
    obj_unlock(s->object, reinterpret_cast<intptr_t>(s));
  if (s->path) obj_delete(s->path);
  free(s);
}

void seq_free_all(void)
{
  while (sequences) seq_free(reinterpret_cast<SequenceRecord *>(sequences->data));
}

SequenceRecord *seq_find_for_object(const QVL_OBJEKT *o)
{
  if (!o) return nullptr;
  for (ListNode *n = sequences; n; n = n->next)
    if (reinterpret_cast<SequenceRecord *>(n->data)->object == o)
      return reinterpret_cast<SequenceRecord *>(n->data);
  return nullptr;
}

void seq_replace_target(const QVL_OBJEKT *from, QVL_OBJEKT *to)
{
  if (!from) return;
  for (ListNode *n = sequences; n; n = n->next) {
    auto *s = reinterpret_cast<SequenceRecord *>(n->data);
    if (s->target == from) s->target = to;
  }
}

SequenceRecord *seq_create_for_object(QVL_OBJEKT *o, char *error_text)
{
  if (error_text) strcpy(error_text, "Nicht geklappt");
  if (!o) return nullptr;
  int count = obj_prop_count(o);
  if (count < 0) count = 0;
  char name[OBJ_NAME_LEN] = "";
  obj_get_name(o, name);
  SequenceRecord *s = seq_new_record(name, count);
  if (!s) {
    if (error_text) strcpy(error_text, "Kein Speicher");
    return nullptr;
  }
  for (int i = 0; i < count; i++) {
    const char *p = obj_prop_name(o, i);
    if (!trkset_add_track_named(s->tracks, p ? p : "")) {
      seq_free(s);
      if (error_text) strcpy(error_text, "Kein Speicher");
      return nullptr;
    }
    s->prop_names[i] = trkset_get_track(s->tracks, i)->name;
  }
  s->object = o;
  if (!list_append(&sequences, reinterpret_cast<intptr_t>(s))) {
    s->object = nullptr;
    seq_free(s);
    if (error_text) strcpy(error_text, "Kein Speicher");
    return nullptr;
  }
  if (obj_is_a(o, CLS_GEO_OBJEKT)) obj_lock(o, reinterpret_cast<intptr_t>(s), SEQ_LOCK_MODE);
  return s;
}

// ---- Hooks of the object model -----------------------------------------------------
namespace {
void *hook_new_record(const char *name, int count) { return seq_new_record(name, count); }
int hook_add_track(void *s, void *t) { return seq_add_track(as_seq(s), static_cast<Track *>(t)); }
int hook_bind(void *s, QVL_OBJEKT *o, QVL_OBJEKT *second, uint32_t value)
{
  return seq_bind_object(as_seq(s), o, second, value);
}
void hook_free(void *s) { seq_free(as_seq(s)); }
void *hook_find(QVL_OBJEKT *o) { return seq_find_for_object(o); }
int hook_describe(void *p, char *name, QVL_OBJEKT **bound, QVL_OBJEKT **second, uint32_t *value,
                  int *track_count)
{
  SequenceRecord *s = as_seq(p);
  if (!s) return 0;
  memcpy(name, s->name, SEQ_NAME_LEN);
  name[SEQ_NAME_LEN - 1] = '\0';
  *bound = s->object;
  *second = s->target;
  *value = s->flags;
  *track_count = s->tracks ? s->tracks->count : 0;
  return 1;
}
void hook_set_bound(void *s, QVL_OBJEKT *o)
{
  if (s) as_seq(s)->object = o;
}
void hook_replace_target(QVL_OBJEKT *from, QVL_OBJEKT *to) { seq_replace_target(from, to); }
void *hook_get_track(void *s, int i) { return s ? trkset_get_track(as_seq(s)->tracks, i) : nullptr; }
int hook_write_track(void *t, FILE *f) { return trk_write_chunk(static_cast<Track *>(t), f); }
void *hook_read_track(FILE *f, int *status) { return trk_read_chunk(f, status); }
void hook_free_track(void *t) { trk_free(static_cast<Track *>(t)); }
}  // namespace

void anim_install_scene_hooks(void)
{
  scn_seq.seq_list = seq_list;
  scn_seq.seq_new_record = hook_new_record;
  scn_seq.seq_add_track = hook_add_track;
  scn_seq.seq_bind_object = hook_bind;
  scn_seq.seq_free = hook_free;
  scn_seq.seq_find_for_object = hook_find;
  scn_seq.seq_describe = hook_describe;
  scn_seq.seq_set_bound_object = hook_set_bound;
  scn_seq.seq_replace_target = hook_replace_target;
  scn_seq.seq_get_track = hook_get_track;
  scn_seq.trk_write_chunk = hook_write_track;
  scn_seq.trk_read_chunk = hook_read_track;
  scn_seq.trk_free = hook_free_track;
  anim_svc.seq_find_for_object = hook_find;
}
