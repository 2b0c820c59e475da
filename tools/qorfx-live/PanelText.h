// The on-screen parameter list drawn on the CPU: lines of text in a built-in 5x7 pixel font, upper
// case, on a dark panel, the selected line marked. Small enough to leave the picture visible.
#pragma once

#include "tools/host-tool/Picture.h"

#include <string>
#include <vector>

namespace qorfx::live {

struct PanelLine {
    std::string text;
    bool selected = false;
};

// Glyph cells: 5x7 pixels with a pixel of space right and two below, drawn at twice the size.
constexpr int kGlyphScale = 2;
constexpr int kCellWidth = 6 * kGlyphScale;
constexpr int kCellHeight = 9 * kGlyphScale;

// The panel for `lines`, bottom row first (as GL textures are), opaque.
void drawPanel(const std::vector<PanelLine>& lines, render::Picture& panel);

// The 7 rows of a character's glyph, top first, bit 4 the leftmost pixel. Lower case is drawn as
// upper case; characters the font lacks as '?'.
const uint8_t* glyphRows(char c);

} // namespace qorfx::live
