#include "tools/datagen/ImageSetSheet.h"

#include <algorithm>

namespace {

// Each picture stands in a cell one pixel larger on every side, whose ring
// repeats the picture's edge pixels.
constexpr int32_t kRing = 1;

void BlitWithRing(Picture& sheet, const Picture& picture, int32_t left, int32_t top)
{
    for (int32_t y = -kRing; y < picture.height + kRing; ++y)
        for (int32_t x = -kRing; x < picture.width + kRing; ++x) {
            const int32_t sx = std::clamp(x, 0, picture.width - 1);
            const int32_t sy = std::clamp(y, 0, picture.height - 1);
            sheet.Set(left + x, top + y, picture.At(sx, sy));
        }
}

} // namespace

void AddImageSet(DataGenContext& context, const std::string& stem, const std::vector<NamedPicture>& images,
                 int32_t sheetWidth)
{
    int32_t width = sheetWidth;
    for (const NamedPicture& image : images) width = std::max(width, image.picture.width + 2 * kRing);
    // Laid out tallest first, so that each row holds pictures of about its
    // height: the sheet, which the game decodes and uploads whole, stays
    // small. The index keeps the pictures' own order.
    std::vector<size_t> order(images.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&images](size_t a, size_t b) {
        return images[a].picture.height > images[b].picture.height;
    });
    std::vector<VyLib::IntRect> rects(images.size());
    int32_t x = 0, y = 0, rowHeight = 0;
    for (const size_t i : order) {
        const NamedPicture& image = images[i];
        const int32_t cellWidth = image.picture.width + 2 * kRing, cellHeight = image.picture.height + 2 * kRing;
        if (x > 0 && x + cellWidth > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        rects[i] = VyLib::IntRect(x + kRing, y + kRing, x + kRing + image.picture.width, y + kRing + image.picture.height);
        x += cellWidth;
        rowHeight = std::max(rowHeight, cellHeight);
    }
    Picture sheet(width, y + rowHeight, 0);
    std::vector<IndexEntry> index;
    for (size_t i = 0; i < images.size(); ++i) {
        if (images[i].picture.width > 0 && images[i].picture.height > 0)
            BlitWithRing(sheet, images[i].picture, rects[i].left, rects[i].top);
        index.push_back({images[i].name, images[i].offsetX, images[i].offsetY});
    }
    context.AddPackEntry(stem + ".imageData", WriteImageSetFile(sheet, rects));
    context.AddPackEntry(stem + ".imageIdx", WriteImageIndex(index));
}
