// Registration of every object class, in the order the modeler's start-up
// registers them.
#pragma once

// Registers QVL_OBJEKT, GEO_OBJEKT, DREI_OBJEKT, the Bezier objects,
// POL_OBJEKT, POL2D_OBJEKT, GRUND_MAT, OBERFL_MAT, NEBEL_OBJEKT, KAMERA, the
// lights, the texture material and the texture objects; 1, or 0 as soon as
// one class cannot register. The classes have no object windows and draw
// nothing until the editors library registers (obj_editors_register in
// object_editors/editors.h).
int obj_register_classes(void);

// Puts the object model's global state back to empty: fresh list and tree
// pools, no classes (none registered), every service table empty and the
// shell settings at their defaults, no plot-body lists, no tool registrations or delete
// hooks, and no world. What was in the world is not freed.
void objects_reset(void);
