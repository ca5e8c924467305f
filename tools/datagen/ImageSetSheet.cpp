#include "tools/datagen/ImageSetSheet.h"

#include <algorithm>

void AddImageSet(DataGenContext& context, const std::string& stem, const std::vector<NamedPicture>& images,
                 int32_t sheetWidth)
{
    constexpr int32_t kGutter = 1;
    std::vector<VyLib::IntRect> rects;
    int32_t x = 0, y = 0, rowHeight = 0;
    for (const NamedPicture& image : images) {
        if (x + image.picture.width > sheetWidth) {
            x = 0;
            y += rowHeight + kGutter;
            rowHeight = 0;
        }
        rects.emplace_back(x, y, x + image.picture.width, y + image.picture.height);
        x += image.picture.width + kGutter;
        rowHeight = std::max(rowHeight, image.picture.height);
    }
    Picture sheet(sheetWidth, y + rowHeight, 0);
    std::vector<IndexEntry> index;
    for (size_t i = 0; i < images.size(); ++i) {
        sheet.Blit(images[i].picture, rects[i].left, rects[i].top);
        index.push_back({images[i].name, images[i].offsetX, images[i].offsetY});
    }
    context.AddPackEntry(stem + ".imageData", WriteImageSetFile(sheet, rects));
    context.AddPackEntry(stem + ".imageIdx", WriteImageIndex(index));
}
