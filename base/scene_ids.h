// The identifiers of the scene file (an IFF FORM of type QRVL), for the
// object model that writes and reads it and for the renderer that reads it.
// Each chunk identifier is four letters; the arrays hold a terminating zero
// as well, so they serve strcmp as much as four-byte comparisons and writes.
#pragma once
#include <cstdint>

// The container: "FORM", the length, the type "QRVL", then the chunks, the
// first of them INFO.
inline constexpr char SCN_CHUNK_FORM[] = "FORM";
inline constexpr char SCN_FORM_TYPE[] = "QRVL";
inline constexpr char SCN_CHUNK_INFO[] = "INFO";

// Parts of an object: its name, its frame, its points, and the geometry
// container holding those three (RGEO in files of version 1.0 to 1.2 with
// one material, RGE1 after them with a material list).
inline constexpr char SCN_CHUNK_ROBJ[] = "ROBJ";
inline constexpr char SCN_CHUNK_KSYS[] = "KSYS";
inline constexpr char SCN_CHUNK_PKTM[] = "PKTM";
inline constexpr char SCN_CHUNK_RGEO[] = "RGEO";
inline constexpr char SCN_CHUNK_RGE1[] = "RGE1";

// Objects: triangle bodies (three forms), Bezier surfaces, lines and flat
// lines, texture objects.
inline constexpr char SCN_CHUNK_DREI[] = "DREI";
inline constexpr char SCN_CHUNK_DRE1[] = "DRE1";
inline constexpr char SCN_CHUNK_DRE2[] = "DRE2";
inline constexpr char SCN_CHUNK_RBEZ[] = "RBEZ";
inline constexpr char SCN_CHUNK_POLY[] = "POLY";
inline constexpr char SCN_CHUNK_POL2[] = "POL2";
inline constexpr char SCN_CHUNK_TXO1[] = "TXO1";

// Materials: plain, surface, fog, texture material (without and with its
// table).
inline constexpr char SCN_CHUNK_GMAT[] = "GMAT";
inline constexpr char SCN_CHUNK_SURF[] = "SURF";
inline constexpr char SCN_CHUNK_NEBL[] = "NEBL";
inline constexpr char SCN_CHUNK_TXMA[] = "TXMA";
inline constexpr char SCN_CHUNK_TXM1[] = "TXM1";

// Cameras and lights, oldest form first.
inline constexpr char SCN_CHUNK_RKAM[] = "RKAM";
inline constexpr char SCN_CHUNK_RKA1[] = "RKA1";
inline constexpr char SCN_CHUNK_RKA2[] = "RKA2";
inline constexpr char SCN_CHUNK_LGH1[] = "LGH1";
inline constexpr char SCN_CHUNK_LGH2[] = "LGH2";
inline constexpr char SCN_CHUNK_LGH3[] = "LGH3";

// Sequences (old and current form) and the tracks inside them.
inline constexpr char SCN_CHUNK_SEQU[] = "SEQU";
inline constexpr char SCN_CHUNK_SEQ1[] = "SEQ1";
inline constexpr char SCN_CHUNK_TRAC[] = "TRAC";

// An object reference (father, material, texture) that names no object.
inline constexpr uint32_t SCN_OBJECT_NONE = 0xFFFFFFFFu;
