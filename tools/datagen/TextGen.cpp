// The sample game's texts and fonts: the interface font copied from the
// system's font package, the GB/BIG5 code-page tables computed with the
// platform's conversion, and the text tables kept as UTF-8 under
// data/sample/gbk/ written into the archive as GBK at the same path.
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/files/CodePage.h"
#include "platform/TextEncoding.h"
#include "tools/datagen/DataGenContext.h"
#include "tools/datagen/PictureText.h"

namespace fs = std::filesystem;

namespace {

// The code of one character in the other encoding as a two-byte entry, or
// 0, 0 when it has none.
void Entry(const std::string& pair, Sys::CodePage from, Sys::CodePage to, std::string& table, long offset)
{
    const std::u16string wide = Sys::ToUtf16(pair, from);
    if (wide.size() != 1 || wide[0] == u'?') return;
    const std::string other = Sys::FromUtf16(wide, to);
    if (other.size() != 2) return;
    table[static_cast<size_t>(offset)] = other[0];
    table[static_cast<size_t>(offset) + 1] = other[1];
}

std::string CodePageTable(Sys::CodePage from, Sys::CodePage to, size_t size, long (*offsetOf)(unsigned char, unsigned char))
{
    std::string table(size, '\0');
    std::string pair(2, '\0');
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const long offset = offsetOf(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            if (offset < 0) continue;
            // GBK shares column 63 between trails 0x7F and 0x80; 0x7F is no
            // GBK trail byte, so 0x80 owns it.
            if (from == Sys::CodePage::Gbk && trail == 0x7F) continue;
            pair[0] = static_cast<char>(lead);
            pair[1] = static_cast<char>(trail);
            Entry(pair, from, to, table, offset);
        }
    }
    return table;
}

} // namespace

void GenerateTexts(DataGenContext& context)
{
    std::ifstream font(kSystemFontFile, std::ios::binary);
    if (!font) throw std::runtime_error(std::string("cannot read ") + kSystemFontFile + " (package fonts-wqy-microhei)");
    context.WriteLoose("Gui/wqy-microhei.ttc", std::string(std::istreambuf_iterator<char>(font), {}));

    context.WriteLoose("Gui/GBtable.dat",
                       CodePageTable(Sys::CodePage::Gbk, Sys::CodePage::Big5, kGbTableSize, GbTableOffset));
    context.WriteLoose("Gui/BIG5table.dat",
                       CodePageTable(Sys::CodePage::Big5, Sys::CodePage::Gbk, kBig5TableSize, Big5TableOffset));

    const fs::path folder = context.sources / "gbk";
    if (!fs::exists(folder)) return;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file()) continue;
        const std::string relative = fs::relative(item.path(), folder).generic_string();
        const std::u16string wide = Sys::Utf8ToUtf16(context.ReadSource("gbk/" + relative));
        const std::string gbk = Sys::FromUtf16(wide, Sys::CodePage::Gbk);
        if (Sys::ToUtf16(gbk, Sys::CodePage::Gbk) != wide)
            throw std::runtime_error("gbk/" + relative + " holds characters that GBK cannot write");
        context.AddPackEntry(relative, gbk);
    }
}
