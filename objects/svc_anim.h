// What the object model calls in the animation subsystem, as a table of
// hooks. Until the animation code fills it no object has a sequence.
#pragma once

struct QVL_OBJEKT;

struct AnimServices {
  // The sequence record bound to the object, or none.
  void *(*seq_find_for_object)(QVL_OBJEKT *o);
};

extern AnimServices anim_svc;
void anim_services_reset(void);
