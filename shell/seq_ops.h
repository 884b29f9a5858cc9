// The sequences and the motion path class in the modeler.
#pragma once

// Registers the motion path class, gives the scene file the sequences and
// fills the shell's sequence slots; 1, or 0 when the class failed.
int seq_ops_install(void);
