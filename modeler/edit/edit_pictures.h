// Pictures of the edit mode's bar cells and object tools: small line
// drawings defined in the source (20 x 20 units, scaled to the cells).
#pragma once

struct TwinPictureDescription;

// 15 pictures each, one per cell (empty cells have none).
const TwinPictureDescription* const* edm_geo_button_pictures(void);
const TwinPictureDescription* const* edm_geo_tool_pictures(void);
const TwinPictureDescription* const* edm_point_button_pictures(void);
// The picture of an object tool registered without its own.
const TwinPictureDescription* edm_tool_picture(void);
