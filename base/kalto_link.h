// The command files between modeler and kalto3, shared by the modeler that
// writes the scripts and the renderer that reads them. Both work in one
// temporary folder: the modeler writes a script into KALTO_SCRIPT_TXT and
// then KALTO_SEM_TEXT into KALTO_SCRIPT_SEM; the renderer runs it, deletes
// KALTO_SCRIPT_SEM, writes its answer into KALTO_ANSWER_TXT and then
// KALTO_SEM_TEXT into KALTO_ANSWER_SEM.
#pragma once

// The four files, named within the temporary folder.
inline constexpr char KALTO_SCRIPT_TXT[] = "bscript.txt";
inline constexpr char KALTO_SCRIPT_SEM[] = "bscript.sem";
inline constexpr char KALTO_ANSWER_TXT[] = "bergeb.txt";
inline constexpr char KALTO_ANSWER_SEM[] = "bergeb.sem";

// What a signal file holds; only its presence counts.
inline constexpr char KALTO_SEM_TEXT[] = "xxxx";

// The first line of an answer: the script ran, it failed (the message
// follows on the next line), or the user stopped the renderer.
inline constexpr char KALTO_ANSWER_OK[] = "OK";
inline constexpr char KALTO_ANSWER_ERROR[] = "ERROR";
inline constexpr char KALTO_ANSWER_ABORT[] = "ABBRUCH";

// The script commands, one a line with their arguments after a blank.
inline constexpr char KALTO_LESE_SZENE[] = "KALTO_LESE_SZENE";                    // scene file name
inline constexpr char KALTO_LESE_KAMERA[] = "KALTO_LESE_KAMERA";                  // camera file name
inline constexpr char KALTO_BILD_NAME[] = "KALTO_BILD_NAME";                      // picture file name
inline constexpr char KALTO_BILD_TYP[] = "KALTO_BILD_TYP";                        // picture type name
inline constexpr char KALTO_AUFLOESUNG[] = "KALTO_AUFLOESUNG";                    // width and height
inline constexpr char KALTO_RAYTRACE_TIEFE[] = "KALTO_RAYTRACE_TIEFE";            // ray depth
inline constexpr char KALTO_SCHATTEN[] = "KALTO_SCHATTEN";                        // shadows 0 or 1
inline constexpr char KALTO_ANTIALIAS[] = "KALTO_ANTIALIAS";                      // antialias mode 0-4
inline constexpr char KALTO_BERECHNE_BILD[] = "KALTO_BERECHNE_BILD";              // render the picture
inline constexpr char KALTO_FERTIG[] = "KALTO_FERTIG";                            // end the renderer
inline constexpr char KALTO_HUHU[] = "KALTO_HUHU";                                // are you there
inline constexpr char KALTO_SCHREIBE_GITTER[] = "KALTO_SCHREIBE_GITTER";          // grid writing 0 or 1
inline constexpr char KALTO_BILD_NR[] = "KALTO_BILD_NR";                          // frame number (kept only)
inline constexpr char KALTO_HALB_BILD[] = "KALTO_HALB_BILD";                      // half-height frame 0 or 1
inline constexpr char KALTO_BEHALTE_TEXTUREN[] = "KALTO_BEHALTE_TEXTUREN";        // keep textures 0 or 1
inline constexpr char KALTO_LOESCHE_TEXTUREN[] = "KALTO_LOESCHE_TEXTUREN";        // drop the texture pictures
inline constexpr char KALTO_LOESCHE_SZENE[] = "KALTO_LOESCHE_SZENE";              // drop the scene
inline constexpr char KALTO_TIEFEN_UNSCHAERFE[] = "KALTO_TIEFEN_UNSCHAERFE";      // depth of field 0 or 1
inline constexpr char KALTO_DISPLAY_RATIO[] = "KALTO_DISPLAY_RATIO";              // picture aspect
inline constexpr char KALTO_LOESCHE_SZENEN_FILE[] = "KALTO_LOESCHE_SZENEN_FILE";  // delete the scene file once read
