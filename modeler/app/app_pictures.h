// The modeler's side of the picture modules: the services the picture
// viewer, the colour-mapped conversions and the texture window reach the
// modeler through.
#pragma once

// Fills the picture services (progress window, grey ramp and interface
// colours of the main window's palette, the views' z-buffers, the choice
// list, the dither step) and the object model's picture viewer slots.
void app_install_picture_services(void);
