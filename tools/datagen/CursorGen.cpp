// Turns the cursor pictures drawn as text under data/sample/cursors/ into
// cursor files in the archive ("Gui\Cursor\<name>.cur").
//
// Source format: "//" lines are comments; "hotspot X Y"; then one row of
// characters per pixel row, all rows of the same width: "." clear,
// "X" black, "o" white, "R" red, "S" steel grey, "Y" gold, "B" brown.
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "platform/CursorFile.h"
#include "tools/datagen/DataGenContext.h"

namespace {

uint32_t PixelOf(char c, const std::string& where)
{
    switch (c) {
    case '.': return 0x00000000u;
    case 'X': return 0xff000000u;
    case 'o': return 0xffffffffu;
    case 'R': return 0xffd02020u;
    case 'S': return 0xffa8b0b8u;
    case 'Y': return 0xfff0c040u;
    case 'B': return 0xff804820u;
    }
    throw std::runtime_error(where + ": unknown pixel '" + std::string(1, c) + "'");
}

Sys::CursorImage ParseCursorSource(const std::string& text, const std::string& name)
{
    Sys::CursorImage image;
    std::istringstream in(text);
    std::string line;
    int row = 0;
    bool haveHotSpot = false;
    while (std::getline(in, line)) {
        ++row;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        const std::string where = name + " line " + std::to_string(row);
        if (line.rfind("hotspot", 0) == 0) {
            std::istringstream fields(line.substr(7));
            if (!(fields >> image.hotX >> image.hotY)) throw std::runtime_error(where + ": hotspot needs X and Y");
            haveHotSpot = true;
            continue;
        }
        if (image.width == 0) image.width = static_cast<int32_t>(line.size());
        if (static_cast<int32_t>(line.size()) != image.width)
            throw std::runtime_error(where + ": rows differ in width");
        for (char c : line) image.argb.push_back(PixelOf(c, where));
        ++image.height;
    }
    if (!haveHotSpot) throw std::runtime_error(name + ": no hotspot line");
    return image;
}

} // namespace

void GenerateCursors(DataGenContext& context)
{
    const std::filesystem::path folder = context.sources / "cursors";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".txt") continue;
        const std::string name = entry.path().stem().string();
        const Sys::CursorImage image =
            ParseCursorSource(context.ReadSource("cursors/" + entry.path().filename().string()), name);
        std::string error;
        const std::string bytes = Sys::WriteCursorFile(image);
        Sys::CursorImage check;
        if (!Sys::ParseCursorFile(bytes, check, error)) throw std::runtime_error(name + ": " + error);
        context.AddPackEntry("Gui\\Cursor\\" + name + ".cur", bytes);
    }
}
