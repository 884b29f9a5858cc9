// Services of the modeler shell that the Tovak library and the picture code
// call. The shell defines them; the library itself links without the shell.
//
// The program entry reaches the modeler through its main function, which the
// modeler's program source registers once:
//   TWIN_PROGRAM_MAIN(app_main);   (tovak/twin_entry.h)
#pragma once

// The main function of modeler: runs start-up, the restart loop and shut-down
// and returns 1; on a start-up failure it stores a text with
// twin_set_error_text and returns 0, so that the entry shows it.
int app_main(int argc, char** argv);

// Puts the modeler's table of the object model's shell services into
// shell_svc (objects/system/services.h), lets the camera views follow an
// edited camera (kam_camera_views_follow) and fills the hooks the modeler's
// parts below reach the program through (app_hooks).
void shell_services_install(void);
