// The pictures of the 24 menu icons: three monochrome layers a cell, stamped in menu
// colours 1, 2 and 3. Each layer is drawn as rows of 'X' (painted) and '.' (skipped),
// rows separated by '/', spaces ignored; an empty string is an empty layer.
#pragma once

#include <cstdint>

struct IconLayer {
    int8_t left;        // the layer's top-left corner inside its 53 x 30 menu cell
    int8_t top;
    const char* rows;
};

constexpr int ICON_FIRST_ENTRY = 19;     // shape_table entries 19 to 90
constexpr int ICON_LAYER_COUNT = 72;
extern const IconLayer ICON_LAYERS[ICON_LAYER_COUNT];   // entry ICON_FIRST_ENTRY + i
