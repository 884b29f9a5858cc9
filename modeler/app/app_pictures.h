// The modeler's side of the picture modules: the services the picture
// viewer, the colour-mapped conversions and the texture window reach the
// modeler through.
#pragma once

// Installs the picture services (progress window, grey ramp and interface
// colours of the main window's palette, the views' z-buffers, the choice
// list, the dither step).
void app_install_picture_services(void);
// The object model's way to the picture viewer (the texture window): the
// target chosen ("Wo darstellen"), -1 for none, and the picture shown there;
// 1, or 0 with the viewer's message.
int app_choose_show_target(void);
int app_show_picture(const char* full, int target, char* msg);
