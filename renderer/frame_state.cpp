// The frame's shared state and the message pump.
#include "renderer/frame_state.h"

#include "renderer/settings.h"
#include "renderer/tracer_thread.h"

RndFrameState rnd_frame;

void (*rnd_frame_scene_free_hook)() = nullptr;

void rnd_event_pump()
{
    if (rnd_hooks.event_hook && rnd_tracer->pumps)
        rnd_hooks.event_hook();
}
