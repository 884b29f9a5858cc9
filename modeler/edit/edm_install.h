// Fills the shell's edit-mode operations and the service slots of the
// image bars, the view alignment and the object choice.
#pragma once

void edm_install(void);
