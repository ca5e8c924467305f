// Writes well-formed map-data files into the folder given as the argument:
// streamed files and whole files, each with the first byte that chooses the
// reader in MapDataFuzz.cpp.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

namespace {

void PutInt32(std::string& out, int32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
}

std::string Header(int32_t tx, int32_t ty, int32_t tw, int32_t th)
{
    std::string out;
    for (int32_t v : {tx, ty, tw, th, tx * tw, ty * th}) PutInt32(out, v);
    return out;
}

std::string Streamed(int32_t tx, int32_t ty, int32_t tw, int32_t th)
{
    std::string out = std::string(1, '\0') + Header(tx, ty, tw, th);
    out.append(static_cast<size_t>(tx * ty * tw * th * 3), '\x5a');
    return out;
}

// The frame header of a baseline JPEG picture of 16 x 16 pixels, and its end.
std::string JpegHeader()
{
    return std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"
                       "\xFF\xD9",
                       23);
}

std::string Whole(int32_t tx, int32_t ty)
{
    std::string out = Header(tx, ty, 16, 16);
    const int32_t count = tx * ty;
    const std::string picture = JpegHeader();
    for (int32_t i = 0; i < count; ++i) PutInt32(out, 24 + 4 * count + i * static_cast<int32_t>(picture.size()));
    for (int32_t i = 0; i < count; ++i) out += picture;
    return std::string(1, '\1') + out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: fuzz_map_data_seeds <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    const std::pair<const char*, std::string> seeds[] = {
        {"streamed_1x1", Streamed(1, 1, 8, 8)},
        {"streamed_3x2", Streamed(3, 2, 8, 12)},
        {"streamed_8x6", Streamed(8, 6, 16, 16)},
        {"whole_2x2", Whole(2, 2)},
        {"whole_1x3", Whole(1, 3)},
        {"whole_24x18", Whole(24, 18)},
    };
    for (const auto& seed : seeds) {
        std::ofstream out(folder + "/" + seed.first, std::ios::binary);
        out << seed.second;
        if (!out) return 1;
    }
    return 0;
}
