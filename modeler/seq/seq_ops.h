// The sequences and the motion path class in the modeler.
#pragma once

// Registers the motion path class, gives the scene file the sequences and
// fills the shell's sequence slots; 1, or 0 when the class failed.
int seq_ops_install(void);

struct QVL_OBJEKT;
struct TwinWindow;
// The motion path's object window: the parent's gadgets and the "Pts/Sec"
// field. seqpf_window_install puts it into the registered class.
int seqpf_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h);
void seqpf_window_install(void);
