/*
 * Collects input and output thumbnails during a run and writes them as one labelled PNG with a row
 * per chosen frame. add keeps the pairs whose index falls on a stride, and doubles the stride when
 * the store fills, so memory stays bounded however long the run is. write adds the newest frame if
 * it was not kept, picks rows spread evenly over the frame numbers and draws them. It leaves the
 * collected pairs unchanged.
 */
#include "tools/host-tool/media/ContactSheet.h"

#include "tools/host-tool/media/PngFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace qorfx::hosttool {

namespace {

constexpr int kMargin = 12;
constexpr int kGap = 8;
// Room for seven characters of 12 pixels, such as "999.99s".
constexpr int kLabelWidth = 84;
constexpr int kHeaderHeight = 26;
constexpr int kFontScale = 2;

// 5 x 7 glyphs, one row of 5 bits each, for the few characters the sheet writes.
struct Glyph {
    char c;
    std::array<uint8_t, 7> rows;
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'s', {0x00, 0x00, 0x0F, 0x10, 0x0E, 0x01, 0x1E}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
};

// A character without a glyph draws nothing but still takes up its space. Clipping covers the
// right and bottom edges only, so x and y must not be negative.
void drawText(Picture& sheet, int x, int y, const std::string& text) {
    for (const char c : text) {
        for (const Glyph& glyph : kGlyphs) {
            if (glyph.c != c) {
                continue;
            }
            for (int gy = 0; gy < 7 * kFontScale; ++gy) {
                for (int gx = 0; gx < 5 * kFontScale; ++gx) {
                    const int px = x + gx, py = y + gy;
                    // Bit 4 is the leftmost column. At scale 2, gx 0 and 1 both read bit 4, and gx
                    // 8 and 9 read bit 0.
                    if ((glyph.rows[gy / kFontScale] >> (4 - gx / kFontScale) & 1) != 0 && px < sheet.width &&
                        py < sheet.height) {
                        // Sets the three colour bytes and leaves alpha to the background, which is
                        // already opaque.
                        std::fill_n(sheet.row(py) + px * 4, 3, uint8_t{235});
                    }
                }
            }
        }
        // Five glyph columns and one blank, 12 pixels at scale 2.
        x += 6 * kFontScale;
    }
}

// Box-filtered reduction; colours are weighted by alpha so transparent pixels do not bleed.
Picture thumbnail(const Picture& source, int width, int height) {
    Picture out;
    out.resize(width, height);
    for (int y = 0; y < height; ++y) {
        // Output row y covers source rows y0 up to but not including y1: 5 rows reduced to 2 give
        // 0-1 and 2-4, with no gap. The max keeps at least one row when the source is smaller than
        // the thumbnail.
        const int y0 = y * source.height / height, y1 = std::max(y0 + 1, (y + 1) * source.height / height);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * source.width / width, x1 = std::max(x0 + 1, (x + 1) * source.width / width);
            double sum[4] = {};
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* p = source.row(sy) + x0 * 4;
                for (int sx = x0; sx < x1; ++sx, p += 4) {
                    for (int c = 0; c < 3; ++c) {
                        // An opaque 200 beside a fully transparent pixel averages to colour 200
                        // and alpha 128, rather than to a darkened colour.
                        sum[c] += p[c] * p[3];
                    }
                    sum[3] += p[3];
                }
            }
            uint8_t* o = out.row(y) + x * 4;
            const double count = static_cast<double>(y1 - y0) * (x1 - x0);
            for (int c = 0; c < 3; ++c) {
                // A wholly transparent block has no weight to divide by and becomes 0.
                o[c] = sum[3] > 0 ? static_cast<uint8_t>(std::lround(sum[c] / sum[3])) : 0;
            }
            o[3] = static_cast<uint8_t>(std::lround(sum[3] / count));
        }
    }
    return out;
}

// Places a thumbnail on the sheet over a grey checkerboard.
void place(Picture& sheet, const Picture& picture, int left, int top) {
    // Nothing is clipped here: the picture has to fit on the sheet at this position.
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* p = picture.row(y);
        uint8_t* o = sheet.row(top + y) + left * 4;
        for (int x = 0; x < picture.width; ++x, p += 4, o += 4) {
            // Squares of 8 pixels, counted from the thumbnail's own corner, so input and output
            // get the same pattern.
            const int checker = ((x / 8 + y / 8) % 2 != 0) ? 150 : 100;
            for (int c = 0; c < 3; ++c) {
                // Blends over the checker; adding 127 rounds the integer division. Colour 200 at
                // alpha 128 over 100 gives 38427 / 255 = 150.
                o[c] = static_cast<uint8_t>((p[c] * p[3] + checker * (255 - p[3]) + 127) / 255);
            }
            o[3] = 255;
        }
    }
}

std::string timeLabel(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2fs", seconds);
    return text;
}

} // namespace

ContactSheet::Pair ContactSheet::pairOf(const Frame& input, const Picture& output) {
    // Small inputs are not enlarged. The height follows the input's proportions, at least 1 for
    // very wide pictures, and the output is scaled to the same size whatever its own. The input
    // width is a divisor, so it must not be 0.
    const int width = std::min(kThumbnailWidth, input.picture.width);
    const int height = std::max(1, static_cast<int>(std::lround(static_cast<double>(input.picture.height) *
                                                                width / input.picture.width)));
    return Pair{input.index, input.time, thumbnail(input.picture, width, height),
                thumbnail(output, width, height)};
}

void ContactSheet::add(const Frame& input, const Picture& output) {
    // Copies, not thumbnails: a reduction per frame would cost more than the copy.
    latestInput = input;
    latestOutput = output;
    // Frames off the stride survive only as the latest copy.
    if (input.index % stride != 0) {
        return;
    }
    kept.push_back(pairOf(input, output));
    if (kept.size() == 2 * kRows) {
        // Keeps every second pair. Were kRows 4, frames 0 to 7 at stride 1 would become 0, 2, 4,
        // 6, and at stride 2 the next one kept is 8. Moving forwards works because slot 2i is read
        // before anything overwrites it.
        for (size_t i = 1; i < kRows; ++i) {
            kept[i] = std::move(kept[2 * i]);
        }
        kept.resize(kRows);
        stride *= 2;
    }
}

bool ContactSheet::write(const OutputFile& file, Failure& failure) const {
    if (kept.empty()) {
        return fail(failure, ExitCode::Output,
                    "cannot write " + inQuotes(file.finalPath()) + ": no frames were rendered");
    }
    // The last frame seldom falls on the stride.
    std::vector<const Pair*> pool;
    for (const Pair& pair : kept) {
        // Pointers stay valid because `kept` does not change during write.
        pool.push_back(&pair);
    }
    // Declared outside the block below because the pool points to it until the sheet is drawn.
    Pair latest;
    // Skipped when the newest frame is already kept, which would list it twice.
    if (latestInput.index > kept.back().index) {
        latest = pairOf(latestInput, latestOutput);
        pool.push_back(&latest);
    }
    // The pairs nearest to evenly spread frame numbers, first and last included.
    std::vector<const Pair*> rows;
    const size_t count = std::min<size_t>(kRows, pool.size());
    const double last = static_cast<double>(pool.back()->index);
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        // With last frame 90 and 4 rows the targets are 0, 30, 60 and 90. A single row is handled
        // apart to avoid dividing by 0.
        const double wanted =
            count == 1 ? 0.0 : last * static_cast<double>(i) / static_cast<double>(count - 1);
        size_t best = from;
        // The bound leaves enough pairs for the rows still to come: with 5 pairs and 4 rows, the
        // first row may take pair 0 or 1. On a tie the earlier frame stays.
        for (size_t k = from; k + (count - i) <= pool.size(); ++k) {
            if (std::abs(static_cast<double>(pool[k]->index) - wanted) <
                std::abs(static_cast<double>(pool[best]->index) - wanted)) {
                best = k;
            }
        }
        rows.push_back(pool[best]);
        // Starting after the chosen pair keeps the rows in time order and without repeats.
        from = best + 1;
    }
    // The first row's size lays out the whole sheet, so the input pictures must keep one size
    // throughout a run.
    const int tw = rows.front()->input.width, th = rows.front()->input.height;
    // A very flat thumbnail still leaves room for its 14-pixel label.
    const int rowHeight = std::max(th, 7 * kFontScale);
    Picture sheet;
    // The last row has no gap below it, hence the final subtraction: 3 rows of 90 give 24 + 26 + 3
    // * 98 - 8 = 336 pixels.
    sheet.resize(2 * kMargin + kLabelWidth + 2 * tw + kGap,
                 2 * kMargin + kHeaderHeight + static_cast<int>(rows.size()) * (rowHeight + kGap) - kGap);
    // The background is painted before text and thumbnails, which draw over it.
    for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
        sheet.rgba[i] = sheet.rgba[i + 1] = sheet.rgba[i + 2] = 32;
        sheet.rgba[i + 3] = 255;
    }
    const int inputLeft = kMargin + kLabelWidth, outputLeft = inputLeft + tw + kGap;
    drawText(sheet, inputLeft, kMargin, "INPUT");
    drawText(sheet, outputLeft, kMargin, "OUTPUT");
    int top = kMargin + kHeaderHeight;
    for (const Pair* pair : rows) {
        drawText(sheet, kMargin, top, timeLabel(pair->time));
        place(sheet, pair->input, inputLeft, top);
        place(sheet, pair->output, outputLeft, top);
        top += rowHeight + kGap;
    }
    return writePngFile(sheet, file.temporaryPath(), file.finalPath(), failure);
}

} // namespace qorfx::hosttool
