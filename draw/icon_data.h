// The pictures of the 24 menu icons: three monochrome layers a cell, stamped in menu
// colours 1, 2 and 3. Each layer is drawn as rows of 'X' (painted) and '.' (skipped),
// rows separated by '/', spaces ignored; an empty string is an empty layer.
#pragma once

#include <cstdint>

#include "draw/brush.h"

struct IconLayer {
    int8_t left; // the layer's top-left corner inside its 53 x 30 menu cell
    int8_t top;
    const char* rows;
};

// The layers are shape_table's last entries, FIRST_ICON_SHAPE (19) to 90.
constexpr int ICON_LAYER_COUNT = SHAPE_COUNT - FIRST_ICON_SHAPE; // 72: three for each of 24 cells
extern const IconLayer ICON_LAYERS[ICON_LAYER_COUNT]; // entry FIRST_ICON_SHAPE + i
