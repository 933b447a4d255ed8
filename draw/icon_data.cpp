// The pictures of the 24 menu icons: three layers a cell, in the order of their shape-table
// entries, each placed inside its 53 x 30 cell below the label and left of the key letter.
// The layers are stamped in menu colours 1, 2 and 3 (green, red, brown), each over the one
// before; an icon of fewer colours leaves the layers of the others empty.
#include "draw/icon_data.h"

// clang-format off
constexpr IconLayer ICON_LAYERS[ICON_LAYER_COUNT] = {
    // Draw: a pencil trailing a freehand stroke
    {4, 20, // 19: green
     "..............XXX....../"
     "....XX.......X...X...../"
     "..XX..X.....X.....X..../"
     ".X....X....X......X...X/"
     "X......XX..X.......XXX./"
     ".........XX............"},
    {0, 0, ""}, // 20: no red
    {27, 11, // 21: brown
     "........XX../"
     ".......XXXX./"
     "......XXX.XX/"
     ".....XXX.XXX/"
     "....XXX.XXX./"
     "...XXX.XXX../"
     "..XXX.XXX.../"
     "..XX.XXX..../"
     ".X..XXX...../"
     ".XX.XX....../"
     "XXXX......../"
     "XX.........."},
    // Point: dots left where the pointer pressed
    {0, 0, ""}, // 22: no green
    {0, 0, ""}, // 23: no red
    {6, 12, // 24: brown
     ".......XX...................../"
     ".......XX...................../"
     "............................../"
     "..............XX............../"
     "..............XX............../"
     ".....XX......................./"
     ".....XX......................./"
     "..........................X.../"
     "..........................X.../"
     "...................XX........./"
     "...................XX..XX.X.XX/"
     "XX............................/"
     "XX........XX..............X.../"
     "..........XX..............X..."},
    // Line: a line from its anchor to the pointer
    {9, 15, // 25: green
     ".....................XX/"
     "...................XX../"
     ".................XX..../"
     "..............XXX....../"
     "............XX........./"
     ".........XXX.........../"
     ".......XX............../"
     ".....XX................/"
     "..XXX................../"
     "XX....................."},
    {6, 24, // 26: red
     "XXX/"
     "XXX/"
     "XXX"},
    {28, 12, // 27: brown
     "...X.../"
     "...X.../"
     "......./"
     "XX...XX/"
     "......./"
     "...X.../"
     "...X..."},
    // K-line: lines chained end to end
    {0, 0, ""}, // 28: no green
    {0, 0, ""}, // 29: no red
    {4, 11, // 30: brown
     ".....................XX.........../"
     ".....................XX.........../"
     "......XX.............XX.........../"
     "......XX.............X.X........../"
     "......X.X...........X..X........../"
     "......X..X.........X....X........./"
     ".....X...X........X.....X.......XX/"
     ".....X....X.......X......X......XX/"
     "....X......X.....X.......X......X./"
     "....X.......X...X.........X....X../"
     "...X........X..X..........X..XX.../"
     "...X.........XXX..........XXX...../"
     "..X..........XX...........XX....../"
     "XXX.............................../"
     "XX................................"},
    // Rays: a fan of lines from one point
    {0, 0, ""}, // 31: no green
    {0, 0, ""}, // 32: no red
    {5, 11, // 33: brown
     ".....X.....X......X......X......./"
     ".....X....X......X.....XX......../"
     "....X.....X.....X.....X........../"
     "....X....X.....X....XX........XX./"
     "....X...X....XX...XX........XX.../"
     "....X...X...X....X.......XXX...../"
     "...X...X...X...XX......XX......../"
     "...X..X...X...X.....XXX........../"
     "...X..X..X..XX....XX............./"
     "...X.X..X.XX...XXX............XXX/"
     "..X.X..X.X...XX..........XXXXX.../"
     "..X.XXXXX.XXX.......XXXXX......../"
     "..XXX.X.XX....XXXXXX............./"
     "..XXXXXX.XXXXX.................../"
     "XXXXXXXXX......................../"
     "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX/"
     "XXX.............................."},
    // Frame: a rectangle outline inside another, the pointer at its corner
    {4, 11, // 34: green
     "XXXXXXXXXXXXXXXXXXXXXXXXXX/"
     "X........................X/"
     "X........................X/"
     "X........................X/"
     "X........................X/"
     "X........................X/"
     "X........................X/"
     "X........................X/"
     "X........................X/"
     "X........................X/"
     "X........................./"
     "X........................./"
     "X........................X/"
     "XXXXXXXXXXXXXXXXXXXXXX..XX"},
    {8, 14, // 35: red
     "XXXXXXXXXXXXXXXXXX/"
     "X................X/"
     "X................X/"
     "X................X/"
     "X................X/"
     "X................X/"
     "X................X/"
     "XXXXXXXXXXXXXXXXXX"},
    {26, 21, // 36: brown
     "...X.../"
     "...X.../"
     "......./"
     "XX...XX/"
     "......./"
     "...X.../"
     "...X..."},
    // Box: two overlapping filled rectangles, the pointer at a corner
    {4, 11, // 37: green
     "XXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXXXX/"
     "XXXXXXXX........./"
     "XXXXXXXX........./"
     "XXXXXXXX........./"
     "XXXXXXXX........."},
    {12, 16, // 38: red
     "XXXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXXXX./"
     "XXXXXXXXXXXXXXXXX./"
     "XXXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXX..XX"},
    {26, 21, // 39: brown
     "...X.../"
     "...X.../"
     "......./"
     "XX...XX/"
     "......./"
     "...X.../"
     "...X..."},
    // Circle: concentric circles, the pointer on the rim
    {4, 11, // 40: green
     "........XXXXXXX......../"
     ".....XXX.......XXX...../"
     "...XX.............XX.../"
     "..X.................X../"
     ".X...................X./"
     ".X...................X./"
     "X....................../"
     "X.....................X/"
     "X.....................X/"
     "X.....................X/"
     "X....................../"
     ".X...................X./"
     ".X...................X./"
     "..X.................X../"
     "...XX.............XX.../"
     ".....XXX.......XXX...../"
     "........XXXXXXX........"},
    {10, 15, // 41: red
     "...XXXXX.../"
     ".XX.....XX./"
     ".X.......X./"
     "X.........X/"
     "X.........X/"
     "X.........X/"
     ".X.......X./"
     ".XX.....XX./"
     "...XXXXX..."},
    {23, 16, // 42: brown
     "...X.../"
     "...X.../"
     "......./"
     "XX...XX/"
     "......./"
     "...X.../"
     "...X..."},
    // Disc: two overlapping filled discs and the pointer
    {4, 11, // 43: green
     ".....XXXXXXX...../"
     "...XXXXXXXXXXX.../"
     "..XXXXXXXXXXXXX../"
     ".XXXXXXXXXXXXXXX./"
     "XXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXX../"
     "XXXXXXXXXXXXX..../"
     "XXXXXXXXXXX....../"
     "XXXXXXXXXXX....../"
     ".XXXXXXXXX......./"
     "..XXXXXXXX......./"
     "...XXXXXXX......./"
     ".....XXXXX......."},
    {14, 16, // 44: red
     ".....XXXXX...../"
     "...XXXXXXXXX.../"
     ".XXXXXXXXXXXXX./"
     ".XXXXXXXXXXXXX./"
     "XXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXX/"
     ".XXXXXXXXXXXXX./"
     ".XXXXXXXXXXXXX./"
     "...XXXXXXXXX.../"
     ".....XXXXX....."},
    {30, 19, // 45: brown
     "...X.../"
     "...X.../"
     "......./"
     "XX...XX/"
     "......./"
     "...X.../"
     "...X..."},
    // Fill: a tipped can pouring paint into a puddle
    {7, 13, // 46: green
     ".....XXX....../"
     "....XX..XX..../"
     "....X.X...X.../"
     "...X..X....X../"
     "...X...X....X./"
     "..X.....XX..X./"
     ".X........XX.X/"
     ".X..........XX/"
     "X..........X../"
     "X.........X.../"
     "X........X..../"
     ".X......X...../"
     "..X....X....../"
     "...XXXX......."},
    {0, 0, ""}, // 47: no red
    {13, 14, // 48: brown
     "XX................/"
     ".XXX............../"
     ".XXXX............./"
     "..XXXX............/"
     "....XX............/"
     "......X.........../"
     "........XX......../"
     "........XX......../"
     "........XX......../"
     "........XX......../"
     "........XX......../"
     "....XXXXXXXXXXXX../"
     "..XXXXXXXXXXXXXXXX/"
     "....XXXXXXXXXXXX.."},
    // Text: big letters and the typing cursor
    {4, 11, // 49: green
     "......XX....../"
     "......XX....../"
     "....XX..XX..../"
     "....XX..XX..../"
     "..XX......XX../"
     "..XX......XX../"
     "XX..........XX/"
     "XX..........XX/"
     "XXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXX/"
     "XX..........XX/"
     "XX..........XX/"
     "XX..........XX/"
     "XX..........XX"},
    {20, 11, // 50: red
     "XX........../"
     "XX........../"
     "XX........../"
     "XX........../"
     "XXXXXXXXXX../"
     "XXXXXXXXXX../"
     "XX........XX/"
     "XX........XX/"
     "XX........XX/"
     "XX........XX/"
     "XX........XX/"
     "XX........XX/"
     "XXXXXXXXXX../"
     "XXXXXXXXXX.."},
    {34, 11, // 51: brown
     "XX/"
     "XX/"
     "XX/"
     "XX/"
     "XX/"
     "XX/"
     "XX/"
     "XX/"
     "XX/"
     "XX/"
     "XX/"
     "XX/"
     "XX/"
     "XX/"
     "XX/"
     "XX"},
    // Mirror: a butterfly, one half the mirror image of the other about a dashed axis
    {0, 0, ""}, // 52: no green
    {0, 0, ""}, // 53: no red
    {4, 11, // 54: brown
     ".................X................./"
     "............X....X....X............/"
     ".XXXXX.......X.......X.......XXXXX./"
     "X.....XXX.....X..X..X.....XXX.....X/"
     "X........XX....X.X.X....XX........X/"
     "X..........XX...X.X...XX..........X/"
     ".X...XX......XX.XXX.XX......XX...X./"
     ".X...XX........XXXXX........XX...X./"
     "..X............XX.XX............X../"
     "...XXXXXXXXXXXXXXXXXXXXXXXXXXXXX.../"
     "....X.........XXXXXXX.........X..../"
     "...X..........X.X.X.X..........X.../"
     "...X...XX....X..XXX..X....XX...X.../"
     "...X...XX...X...XXX...X...XX...X.../"
     "....X......X....X.X....X......X..../"
     ".....XXXXXX......X......XXXXXX...../"
     ".................X................."},
    // Zoom: a magnifying glass over enlarged pixels
    {0, 0, ""}, // 55: no green
    {4, 11, // 56: red
     "......XXXXXXX....../"
     "....XXXXXXXXXXX..../"
     "..XXXX.......XXXX../"
     ".X.X...........X.X./"
     ".XX.............XX./"
     "XX...............XX/"
     "XX...............XX/"
     "XX...............XX/"
     "XX...............XX/"
     ".XX.............XX./"
     ".X.X...........X.X./"
     "..XXXX.......XX..../"
     "....XXXXXXXXXXX..../"
     "......XXXXXXX......"},
    {9, 14, // 57: brown
     "XXX.XXX............/"
     "XXX.XXX............/"
     ".................../"
     "..XXX.XXX........../"
     "..XXX.XXX........../"
     ".................../"
     "XXX.XXX............/"
     "XXX.XXX............/"
     "..........XXXX...../"
     "...........XXXX..../"
     "............XXXX.../"
     ".............XXXX../"
     "..............XXXX./"
     "...............XXXX"},
    // Color: a palette with blobs of paint
    {8, 14, // 58: green
     ".XXXXX./"
     "XXXXXXX/"
     "XXXXXXX/"
     "XXXXXXX/"
     ".XXXXX."},
    {16, 13, // 59: red
     ".XXXXX./"
     "XXXXXXX/"
     "XXXXXXX/"
     "XXXXXXX/"
     ".XXXXX."},
    {4, 11, // 60: brown
     "..........XXXXXXXXXX........../"
     "......XXXX..........XXXX....../"
     "....XX..................XX..../"
     "...X......................X.../"
     "..X........................X../"
     ".X..........................X./"
     "X............................X/"
     "X............................X/"
     "X............................X/"
     "X.....XXXXX..................X/"
     "X....XXXXXXX........XXXX.....X/"
     ".X...XXXXXXX.......X....X...X./"
     "..X..XXXXXXX.......X....X..X../"
     "...X..XXXXX.........XXXX..X.../"
     "....XX..................XX..../"
     "......XXXX..........XXXX....../"
     "..........XXXXXXXXXX.........."},
    // P-Edit: a pattern edited cell by cell on a grid
    {0, 0, ""}, // 61: no green
    {5, 12, // 62: red
     "XXXXX.......XXXXX....../"
     "XXXXX.......XXXXX....../"
     "XXXXX.......XXXXX....../"
     "......................./"
     "......XXXXX.XXXXX.XXXXX/"
     "......XXXXX.XXXXX.XXXXX/"
     "......XXXXX.XXXXX.XXXXX/"
     "......................./"
     "XXXXX.......XXXXX....../"
     "XXXXX.......XXXXX....../"
     "XXXXX.......XXXXX....../"
     "......................./"
     "......XXXXX.......XXXXX/"
     "......XXXXX.......XXXXX/"
     "......XXXXX.......XXXXX"},
    {4, 11, // 63: brown
     "XXXXXXXXXXXXXXXXXXXXXXXXX/"
     "X.....X.....X.....X.....X/"
     "X.....X.....X.....X.....X/"
     "X.....X.....X.....X.....X/"
     "XXXXXXXXXXXXXXXXXXXXXXXXX/"
     "X.....X.....X.....X.....X/"
     "X.....X.....X.....X.....X/"
     "X.....X.....X.....X.....X/"
     "XXXXXXXXXXXXXXXXXXXXXXXXX/"
     "X.....X.....X.....X.....X/"
     "X.....X.....X.....X.....X/"
     "X.....X.....X.....X.....X/"
     "XXXXXXXXXXXXXXXXXXXXXXXXX/"
     "X.....X.....X.....X.....X/"
     "X.....X.....X.....X.....X/"
     "X.....X.....X.....X.....X/"
     "XXXXXXXXXXXXXXXXXXXXXXXXX"},
    // Erase: a framed picture wiped away by an eraser
    {5, 13, // 64: green
     "...XXX........./"
     "..XXXXX......../"
     "...XXX........./"
     ".............../"
     ".....X........./"
     "....X.X.....X../"
     "....X..X...X.X./"
     "...X...X..X..X./"
     "..X.....X.X...X/"
     ".X.......X...../"
     ".X............./"
     "X.............."},
    {20, 16, // 65: red
     "XXXXXXXX/"
     "XXXXXXXX/"
     "XXXXXXXX/"
     "XXXXXXXX/"
     "XXXXXXXX/"
     "XXXXXXXX/"
     "XXXXXXXX/"
     "XXXXXXXX/"
     "XXXXXXXX"},
    {4, 11, // 66: brown
     "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX/"
     "X...............................X/"
     "X...............................X/"
     "X...............XXXXXXXX........X/"
     "X...............XXXXXXXX........X/"
     "X...............................X/"
     "X...............................X/"
     "X...............................X/"
     "X...............................X/"
     "X...............................X/"
     "X...............................X/"
     "X...............................X/"
     "X...............................X/"
     "X...............................X/"
     "X...............................X/"
     "X...............................X/"
     "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},
    // Store: a diskette
    {4, 11, // 67: green
     "XXXXXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXXXXXXX/"
     "XX..........XXXXXXXX/"
     "XX.XXXXXXXX.XXXXXXXX/"
     "XX..........XXXXXXX./"
     "XXXXXXXXXXXXXXXXXXX./"
     "XXXXXXXX....XXXXXXXX/"
     "XXXXXX..XXXX..XXXXXX/"
     "XXXXX..XX..XX..XXXXX/"
     "XXXXX..XX..XX..X.XXX/"
     "XXXXXX..XXXX..XXXXXX/"
     "XXXXXXXX....XXXXXXXX/"
     "XXXXXXXXX..XXXXXXXXX/"
     "XXXXXXXXX..XXXXXXXXX/"
     "XXXXXXXXX..XXXXXXXXX/"
     "XXXXXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXXXXXXX"},
    {0, 0, ""}, // 68: no red
    {0, 0, ""}, // 69: no brown
    // Exit: an arrow out of an open door
    {4, 11, // 70: green
     "XXXXXXXXXXXXX.............../"
     "X...........X.............../"
     "X.X.........X.............../"
     "X.XX........X.............../"
     "X.X.XX......X..........X..../"
     "X.X...X.....X..........XX.../"
     "X.X...X.....X..........XXX../"
     "X.X...X...XXXXXXXXXXXXXXXXX./"
     "X.X.X.X...XXXXXXXXXXXXXXXXXX/"
     "X.X...X...XXXXXXXXXXXXXXXXX./"
     "X.X...X.....X..........XXX../"
     "X.X...X.....X..........XX.../"
     "X.X...X.....X..........X..../"
     "X.X..X......X.............../"
     "X.X.X.......X.............../"
     "X.XX........X.............../"
     "XXXXXXXXXXXXX..............."},
    {0, 0, ""}, // 71: no red
    {0, 0, ""}, // 72: no brown
    // Copy: a picture, an arrow and its copy
    {4, 11, // 73: green
     "XXXXXXXXXXXXXX/"
     "X............X/"
     "X.....X......X/"
     "X....X.X.....X/"
     "X...X...X....X/"
     "X..XXXXXXX...X/"
     "X...X...X....X/"
     "X...X.XXX....X/"
     "X...X.X.X....X/"
     "X............X/"
     "XXXXXXXXXXXXXX"},
    {24, 17, // 74: red
     "XXXXXXXXXXXXXX/"
     "X............X/"
     "X.....X......X/"
     "X....X.X.....X/"
     "X...X...X....X/"
     "X..XXXXXXX...X/"
     "X...X...X....X/"
     "X...X.XXX....X/"
     "X...X.X.X....X/"
     "X............X/"
     "XXXXXXXXXXXXXX"},
    {18, 16, // 75: brown
     "..X../"
     "...X./"
     "XXXXX/"
     "...X./"
     "..X.."},
    // Help: a question mark
    {0, 0, ""}, // 76: no green
    {13, 11, // 77: red
     "..XXXXXXX../"
     ".XXXXXXXXX./"
     "XXX.....XXX/"
     "XXX.....XXX/"
     "........XXX/"
     ".......XXX./"
     "......XXX../"
     ".....XXX.../"
     "....XXX..../"
     "....XXX..../"
     "....XXX..../"
     ".........../"
     ".........../"
     "....XXX..../"
     "....XXX...."},
    {0, 0, ""}, // 78: no brown
    // Curve: a smooth bend between two end points
    {0, 0, ""}, // 79: no green
    {0, 0, ""}, // 80: no red
    {4, 13, // 81: brown
     "......XXXXXX....................../"
     ".....XX.....X...................../"
     "....XX.......X..................../"
     "...XX.........X.................../"
     "...X...........X................../"
     "XXX............XX..............XXX/"
     "XXX.............X..............XXX/"
     "XXX..............XX............XXX/"
     "..................X...........X.../"
     "...................X.........XX.../"
     "....................X.......XX..../"
     ".....................X.....XX...../"
     "......................XXXXXX......"},
    // Spray: a spray can and its cloud of dots
    {0, 0, ""}, // 82: no green
    {6, 15, // 83: red
     ".XXXXXXX./"
     ".XXXXXXX./"
     "XXXXXXXXX/"
     "XXXXXXXXX/"
     "XXXXXXXXX/"
     "XXXXXXXXX/"
     "XXXXXXXXX/"
     "XXXXXXXXX/"
     "XXXXXXXXX/"
     "XXXXXXXXX/"
     "XXXXXXXXX/"
     "XXXXXXXXX/"
     "XXXXXXXXX"},
    {9, 11, // 84: brown
     "...........X.X....X........../"
     "........X...........X.X.X.X../"
     "XXXXX.......X.X..X..........X/"
     "XXX.....X.X................../"
     "...............X..X..X.X.X.../"
     ".............X.............../"
     "................X.....X.X.X.X/"
     "...................X........./"
     ".................X..........X/"
     "......................X..X.../"
     "...........................X./"
     ".......................X...../"
     "..........................X.X"},
    // Brush: a paintbrush and its stroke
    {15, 16, // 85: green
     ".X.../"
     "XXX../"
     "XXXX./"
     ".XXXX/"
     "..XX."},
    {4, 18, // 86: red
     "..........X.../"
     ".........XXX../"
     ".........XXXX./"
     "........XXXXXX/"
     "........XXXXX./"
     "........XXX.../"
     "............../"
     "........X...../"
     "..XXXXXX....../"
     "XX............"},
    {18, 11, // 87: brown
     ".....XXX/"
     "....XXX./"
     "...XXX../"
     "..XXX.../"
     ".XXX..../"
     "XXX...../"
     "XX......"},
    // Print: a printer with a printed sheet
    {10, 11, // 88: green
     "XXXXXXXXXXXXXXXXXXX/"
     "X.................X/"
     "X.................X/"
     "X.................X/"
     "X.................X/"
     "X.................X/"
     "X.................X/"
     "X.................X/"
     "X.................X/"
     "X.................X"},
    {12, 13, // 89: red
     "XXXXXXXXXXXXXXX....../"
     "...................../"
     "XXXXXXXXXXXXXXX....../"
     "...................../"
     "XXXXXXXXXX.........../"
     "...................../"
     "...................../"
     "...................../"
     "...................../"
     "...................../"
     "...................XX/"
     "...................XX"},
    {4, 19, // 90: brown
     "XXXXXX.XXXXXXXXXXXXXXXXX.XXXXXX/"
     "XXXXX.....................XXXXX/"
     "XXXXX.....................XXXXX/"
     "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXXXXXXXXXXXXXX..XX/"
     "XXX.......................X..XX/"
     "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX/"
     "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},
};
// clang-format on

namespace {

// Layer pictures are checked while compiling: only 'X', '.', '/' and blanks, at most 35 x 17,
// and kept clear of the label (rows 2 to 9) and the key letter (x 44 on, y 21 on).
constexpr bool layer_fits_its_cell(const IconLayer& layer)
{
    int width = 0, widest = 0, rows = 0;
    for (const char* c = layer.rows; *c != 0; ++c) {
        if (*c == 'X' || *c == '.')
            ++width;
        else if (*c == '/') {
            widest = width > widest ? width : widest;
            width = 0;
            ++rows;
        } else if (*c != ' ')
            return false;
    }
    if (layer.rows[0] == 0)
        return layer.left == 0 && layer.top == 0;
    widest = width > widest ? width : widest;
    ++rows;
    return widest <= 35 && rows <= 17 && layer.left >= 2 && layer.top >= 11
        && layer.left + widest <= 43 && layer.top + rows <= 29;
}

constexpr bool all_layers_fit()
{
    for (const IconLayer& layer : ICON_LAYERS)
        if (!layer_fits_its_cell(layer))
            return false;
    return true;
}

// The icons of fewer than three colours leave exactly these entries empty.
constexpr int EMPTY_LAYERS[]
    = { 20, 22, 23, 28, 29, 31, 32, 47, 52, 53, 55, 61, 68, 69, 71, 72, 76, 78, 79, 80, 82 };

constexpr bool empty_layers_are_the_listed_ones()
{
    for (int entry = FIRST_ICON_SHAPE; entry < FIRST_ICON_SHAPE + ICON_LAYER_COUNT; ++entry) {
        bool listed = false;
        for (int empty : EMPTY_LAYERS)
            listed = listed || empty == entry;
        if (listed != (ICON_LAYERS[entry - FIRST_ICON_SHAPE].rows[0] == 0))
            return false;
    }
    return true;
}

static_assert(all_layers_fit());
static_assert(empty_layers_are_the_listed_ones());

} // namespace
