// The object classes' editors: the object windows with their gadget groups,
// the creation panels and forms, and the window library's drawing calls for
// the object model.
#pragma once

// Installs the editors into the registered classes and the object model's
// window-library table, after the classes are registered
// (obj_register_classes or single class inits):
// - word 19 (the requester of the object window) of every class, and the
//   light's words 24 and 25 (property edits keep its open editor in step);
//   a class that took a word from its parent at registration takes the
//   parent's new word, so the tables are those of classes registered with
//   their editors;
// - the window library's drawing calls and the object-window calls in
//   tovak_svc, the wait cursor in shell_svc, the Bezier notices, the panels'
//   delete hook, and the picture front end's readers as the texture
//   material's picture probe.
// May be called again (after further classes are registered). 1.
int obj_editors_register(void);
