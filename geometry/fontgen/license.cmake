# Writes the licence notice of the vector fonts: each file's source typeface
# and the font package's copyright file as it stands.
set(text "The vector fonts in this folder are made from the DejaVu fonts (package fonts-dejavu-core)\n")
string(APPEND text "by turning each glyph's outline into a triangle mesh:\n\n")
string(APPEND text "  sans.alp   from DejaVuSans.ttf (DejaVu Sans)\n")
string(APPEND text "  serif.alp  from DejaVuSerif.ttf (DejaVu Serif)\n\n")
string(APPEND text "The licence of the DejaVu fonts follows.\n\n")
if(EXISTS ${COPYRIGHT})
  file(READ ${COPYRIGHT} notice)
else()
  set(notice "(the copyright file of fonts-dejavu-core was not found on the build machine)\n")
endif()
file(WRITE ${OUT} "${text}${notice}")
