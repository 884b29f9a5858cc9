// The modeler program: start-up, the restart loop, shut-down, the bar, its
// menus and panels, hotkeys and the information text. The top of the
// modeler: it wires the parts below, and none of them includes this.
#pragma once

int app_main(int argc, char** argv);
int app_init(void);
void app_shutdown(void);

// The information text of Projekt > Information and of every start.
int app_info_text(char* out, int size);
void app_show_info(void);

// Bar, panels, menus, hotkeys (app_bar.cpp, app_menus.cpp).
int app_create_bar(void);
void app_bar_dispatch(int index);
int app_create_panels(void);
void app_free_panels(void);
int app_build_menus(void);
int app_register_hotkeys(void);
void app_open_manager(int manager);
// Projekt > Schreiben > Alles as the restart question runs it.
void app_write_all(void);
// Erzeugen > Material (0 Oberfläche, 1 Textur, 2 Nebel) and Lichtquelle
// (light kinds 0 to 3).
void app_create_material_at(int index);
void app_create_light_at(int index);
