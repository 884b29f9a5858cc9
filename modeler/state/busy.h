// The two flags that guard the whole modeler: a single picture is being
// rendered (set by the render link) and an animation is being rendered (set
// by the animator). Commands that change the scene refuse while one is set.
#pragma once

extern int rlink_render_running;
extern int anim_running;
