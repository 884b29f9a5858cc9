#include "objects/register.h"

#include "objects/bezier.h"
#include "objects/classes.h"
#include "objects/drei_objekt.h"
#include "objects/geo_objekt.h"
#include "objects/grund_mat.h"
#include "objects/kamera.h"
#include "objects/licht.h"
#include "objects/nebel_objekt.h"
#include "objects/oberfl_mat.h"
#include "objects/pol2d_objekt.h"
#include "objects/pol_objekt.h"
#include "objects/textur_mat.h"
#include "objects/textur_obj.h"

int obj_register_classes(void)
{
  // Parents register before the classes derived from them.
  int (*const steps[])(void) = {
      obj_class_init,  geo_class_init,   drei_class_init, bez_class_init,  pol_class_init,
      pol2d_class_init, mat_class_init,  surf_class_init, nebel_class_init, kam_class_init,
      licht_class_init, txm_class_init,  txo_class_init,
  };
  for (auto step : steps)
    if (!step()) return 0;
  return 1;
}
