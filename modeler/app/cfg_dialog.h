// The configuration as the user changes it: saving qvl3.cfg with a backup,
// the restart question and the settings dialog.
#pragma once

void cfg_save_with_backup(void);
void cfg_restart_question(void);
void cfg_settings_dialog(void);
