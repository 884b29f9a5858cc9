// Bezier surfaces: the creation panel "Bezier-Flach" with its live preview,
// the flat net it builds, and the sampling form "Netzfeinheit".
#include <cstdio>
#include <cstring>

#include "objects/bezier.h"
#include "objects/pkl.h"

namespace {

// Keeps the values of a creation panel and a demo surface that is rebuilt as they change. Opening
// a panel or changing its values leads to build_preview, which deletes the old preview and makes a
// new one; OK hands the preview over as a finished object, while closing deletes it. The delete
// hook clears the stored pointer when a preview is deleted elsewhere.
struct BezPanel {
  int open;
  char name[OBJ_NAME_LEN];
  float dx, dy;
  int u, v;
  GEO_OBJEKT *preview;
};

BezPanel panels[2];
// The slot whose preview is being rebuilt (-1 for none): its own deletion
// of the old preview is not a deletion from elsewhere.
int rebuilding = -1;

void set_defaults(BezPanel &p)
{
  p = BezPanel{};
  std::snprintf(p.name, sizeof p.name, "%s", "Bezier-Flach");
  p.dx = p.dy = 1.0f;
  p.u = p.v = 5;
}

void drop_preview(int index)
{
  GEO_OBJEKT *old = panels[index].preview;
  // Forgotten before the delete, and rebuilding names the slot meanwhile, so the delete hook does
  // not close the panel.
  panels[index].preview = nullptr;
  if (!old) return;
  rebuilding = index;
  obj_delete(&old->obj);
  rebuilding = -1;
}

int build_preview(int index)
{
  BezPanel &p = panels[index];
  // Dropped before the values are checked, so a size below 2 leaves the panel open without a
  // preview.
  drop_preview(index);
  char msg[200] = "";
  if (p.u < 2 || p.v < 2) {
    bez_notice("nicht kleiner als 2");
    return 0;
  }
  QVL_OBJEKT *o = obj_create(CLS_BEZIER);
  if (!o) return 0;
  char name[OBJ_NAME_LEN + 8];
  std::snprintf(name, sizeof name, "%s_demo", p.name);
  obj_set_name(o, name);
  if (!bez_build_flat(GEO(o), p.dx, p.dy, p.u, p.v, msg)) {
    obj_delete(o);
    return 0;
  }
  p.preview = GEO(o);
  pkl_add_object(pkl_main_id, p.preview);
  shell_svc.dm_redraw();
  return 1;
}

}  // namespace

int bez_build_flat(GEO_OBJEKT *b, float dx, float dy, int u, int v, char *msg)
{
  if (u < 2 || v < 2) {
    if (msg) std::snprintf(msg, 200, "nicht kleiner als 2");
    return 0;
  }
  if (!bez_set_net_size(b, u, v)) return 0;
  for (int j = 0; j < v; j++)
    for (int i = 0; i < u; i++) {
      // Points are centred on the origin: with dx 1 and u 5, x runs from -0.5 in steps of 0.25 to
      // 0.5. The check for 2 above keeps u - 1 and v - 1 from being 0.
      Vec3 p = {-dx / 2 + i * dx / (u - 1), -dy / 2 + j * dy / (v - 1), 0.0f};
      geo_set_point(b, j * u + i, &p);
    }
  bez_set_plot_flags(b, 3);
  bez_compute_surface(b);
  return 1;
}

void bez_panels_reset(void)
{
  for (BezPanel &p : panels) set_defaults(p);
  rebuilding = -1;
}

int bez_open_creation_panel(int index, const char *)
{
  if (index != 0) return 0;
  BezPanel &p = panels[0];
  if (!p.name[0]) set_defaults(p);
  if (p.open) {
    bez_close_creation_panel(0);
    return 1;
  }
  p.open = 1;
  return build_preview(0);
}

int bez_panel_values(int index, const char *name, float dx, float dy, int u, int v)
{
  if (index != 0 || !panels[0].open) return 0;
  BezPanel &p = panels[0];
  if (name) std::snprintf(p.name, sizeof p.name, "%s", name);
  // A new name alone rebuilds nothing; it is stored and used by the next preview or by OK.
  if (p.preview && p.dx == dx && p.dy == dy && p.u == u && p.v == v) return 1;
  p.dx = dx, p.dy = dy, p.u = u, p.v = v;
  return build_preview(0);
}

GEO_OBJEKT *bez_panel_ok(int index)
{
  if (index != 0 || !panels[0].open) return nullptr;
  BezPanel &p = panels[0];
  GEO_OBJEKT *kept = p.preview;
  // Detached first, so the object now belongs to the caller and a later close does not delete it.
  p.preview = nullptr;
  if (kept) obj_set_name(&kept->obj, p.name);
  p.open = 0;
  return kept;
}

GEO_OBJEKT *bez_panel_preview(int index) { return index == 0 || index == 1 ? panels[index].preview : nullptr; }

void bez_close_creation_panel(int index)
{
  if (index != 0 && index != 1) return;
  drop_preview(index);
  panels[index].open = 0;
}

void bez_close_creation_panels(void)
{
  bez_close_creation_panel(0);
  bez_close_creation_panel(1);
}

void bez_panel_delete_hook(QVL_OBJEKT *o)
{
  for (int i = 0; i < 2; i++)
    if (panels[i].preview && &panels[i].preview->obj == o && rebuilding != i) {
      panels[i].preview = nullptr;
      panels[i].open = 0;
    }
}

int bez_sampling_form_ok(GEO_OBJEKT *b, int rx, int ry)
{
  int nx = 0, ny = 0;
  bez_get_net_size(b, &nx, &ny, nullptr, nullptr);
  if (rx >= nx && ry >= ny && bez_resize_net(b, rx, ry)) return 1;
  bez_notice("Nicht geklappt");
  return 0;
}
