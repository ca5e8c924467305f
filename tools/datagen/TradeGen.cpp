// Flat panels in their own colours so that the player tells them apart:
// the shop is walnut with a gold frame, the quantity dialog slate blue,
// the compound window green, the compose windows dark red. Each is whole,
// so that nothing of the map (its houses, the roles) shows through it. Interface
// positions 100-112 (compound), 400-411 (shop), 503 and 681-686 (quantity
// dialog) of the sample's table match these pictures.
#include "tools/datagen/TradeGen.h"

#include <string>

#include "tools/datagen/PictureFileWriter.h"
#include "tools/datagen/PictureText.h"

namespace {

constexpr uint32_t kGold = 0xffe0b050;

uint32_t Shade(uint32_t rgb, int32_t percent)
{
    uint32_t out = 0xff000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t c = static_cast<int32_t>((rgb >> shift) & 0xff) * percent / 100;
        out |= static_cast<uint32_t>(c > 255 ? 255 : c) << shift;
    }
    return out;
}

// State 0 normal, 1 hover, 2 down, 3 selected or disabled.
Picture Face(int32_t w, int32_t h, uint32_t rgb, const std::string& label, int32_t size, int state)
{
    static const int32_t kPercent[4] = {100, 140, 60, 100};
    Picture p(w, h, state == 3 ? 0xfff0d070 : Shade(rgb, kPercent[state]));
    p.FrameRect(0, 0, w, h, state == 2 ? 0xff000000 : 0xfff0f0f0);
    DrawLabel(p, label, w / 2, h / 2, size, state == 3 ? 0x301808 : 0xffffff);
    return p;
}

void Button(std::vector<NamedPicture>& images, const std::string& stem, int32_t w, int32_t h, uint32_t rgb,
            const std::string& label, int32_t size)
{
    images.push_back({stem, Face(w, h, rgb, label, size, 0)});
    images.push_back({stem + "Hover", Face(w, h, rgb, label, size, 1)});
    images.push_back({stem + "Down", Face(w, h, rgb, label, size, 2)});
}

Picture Panel(int32_t w, int32_t h, uint32_t fill, const std::string& title)
{
    Picture p(w, h, fill);
    p.FrameRect(0, 0, w, h, kGold);
    p.FrameRect(2, 2, w - 2, h - 2, kGold);
    if (!title.empty()) DrawLabel(p, title, w / 2, 14, 16, 0xfff0d0);
    return p;
}

void Slots(Picture& p, int32_t x, int32_t y, int32_t columns, int32_t rows, int32_t step, int32_t size, uint32_t well)
{
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t left = x + c * step, top = y + r * step;
            p.FillRect(left, top, left + size, top + size, well);
            p.FrameRect(left, top, left + size, top + size, 0xff908060);
        }
}

} // namespace

void AddTradePictures(std::vector<NamedPicture>& images)
{
    // The shop, narrow enough to stand left of the main menu: 8 x 5 goods
    // cells of 30 from (22, 52), tabs at (20, 20) 90 apart, the close button
    // at (250, 6), the scroll bar at the right.
    Picture shop = Panel(284, 270, 0xff402818, "");
    Slots(shop, 22, 52, 8, 5, 30, 28, 0xff281810);
    DrawLabel(shop, "Trader", 226, 44, 14, 0xfff0d0);
    images.push_back({"ShopWindowBack", shop});
    static const struct {
        int type;
        const char* label;
    } kShelves[] = {{0, "Goods"}, {3, "Goods"}, {4, "Skills"}};
    for (const auto& shelf : kShelves) {
        const std::string stem = "ShopBtn" + std::to_string(shelf.type);
        images.push_back({stem, Face(84, 22, 0xff805030, shelf.label, 13, 0)});
        images.push_back({stem + "Sel", Face(84, 22, 0xff805030, shelf.label, 13, 3)});
    }
    // The close button ("ShopCloseBtn") is the page frame's.
    Picture selected(40, 40, 0x60f0d070);
    selected.FrameRect(0, 0, 40, 40, 0xfff0d070);
    selected.FrameRect(1, 1, 39, 39, 0xfff0d070);
    images.push_back({"ShopSelectedGoods", selected});

    // The quantity dialog: add buttons over the digits (ones at the right),
    // Max left of them, reduce buttons under the digits, OK and Cancel
    // below; "Quantity" and "Total" label their boxes from the left. The
    // strip along the top is left to the note that the gold stops the count.
    Picture quantity(220, 132, 0xff203048);
    quantity.FrameRect(0, 0, 220, 132, 0xffa0c0f0);
    DrawLabel(quantity, "Quantity", 38, 52, 14, 0xe0f0ff);
    quantity.FillRect(76, 42, 182, 62, 0xff101828);
    DrawLabel(quantity, "Total", 34, 92, 14, 0xe0f0ff);
    quantity.FillRect(76, 84, 210, 100, 0xff101828);
    images.push_back({"ShopQuantityBack", quantity});
    Button(images, "ShopOKBtn", 70, 22, 0xff208040, "OK", 14);
    Button(images, "ShopCancelBtn", 70, 22, 0xff902020, "Cancel", 14);
    Button(images, "ShopMaxBtn", 56, 22, 0xff6050b0, "Max", 14);
    Button(images, "ShopUPBtn", 28, 16, 0xff3070c0, "+", 14);
    Button(images, "ShopDownBtn", 28, 16, 0xff3070c0, "-", 14);

    // The compound window: prescriptions 8 x 4 from (20, 40), four material
    // cells of 48 from (20, 216), the product at (240, 216).
    Picture compound = Panel(370, 300, 0xff183820, "Prescriptions");
    Slots(compound, 20, 40, 8, 4, 40, 36, 0xff102814);
    Slots(compound, 20, 216, 4, 1, 48, 40, 0xff102814);
    compound.FillRect(240, 216, 280, 256, 0xff304020);
    compound.FrameRect(240, 216, 280, 256, kGold);
    DrawLabel(compound, "=", 226, 236, 18, 0xfff0d0);
    images.push_back({"CompoundItemBack", compound});
    Button(images, "CompoundBtn", 110, 26, 0xff40a040, "Compound", 14);
    Picture cover(40, 40, 0);
    cover.FrameRect(0, 0, 40, 40, 0xffc0e0a0);
    images.push_back({"CompoundIconCover", cover});
    images.push_back({"SmalUpArrowBtn", Face(22, 16, 0xff40a040, "+", 12, 0)});
    images.push_back({"SmalUpArrowBtnDown", Face(22, 16, 0xff40a040, "+", 12, 2)});
    images.push_back({"SmalDownArrowBtn", Face(22, 16, 0xff40a040, "-", 12, 0)});
    images.push_back({"SmalDownArrowBtnDown", Face(22, 16, 0xff40a040, "-", 12, 2)});
}

void AddTradeIcons(std::vector<NamedPicture>& icons)
{
    Picture pelt(32, 32, 0xff202020);
    pelt.FillRect(6, 8, 26, 26, 0xffd07020);
    pelt.FillRect(2, 12, 30, 20, 0xffd07020);
    pelt.FillRect(12, 14, 20, 20, 0xfff0e0c0);
    icons.push_back({"image33", pelt});
    Picture herb(32, 32, 0xff202020);
    herb.FillRect(15, 10, 17, 30, 0xff307020);
    herb.FillCircle(10, 12, 6, 0xff40d040);
    herb.FillCircle(22, 12, 6, 0xff40d040);
    herb.FillCircle(16, 6, 5, 0xff60f060);
    icons.push_back({"image34", herb});
    Picture spark(32, 32, 0xff202020);
    spark.FillCircle(16, 16, 11, 0xffff6010);
    spark.FillCircle(16, 16, 6, 0xffffe060);
    icons.push_back({"image35", spark});
    Picture recipe(32, 32, 0xffe8d8a8);
    recipe.FrameRect(0, 0, 32, 32, 0xff806030);
    recipe.FillCircle(16, 18, 7, 0xffe02020);
    DrawLabel(recipe, "R", 16, 8, 10, 0x603010);
    icons.push_back({"image36", recipe});
}

void GenerateComposePictures(DataGenContext& context)
{
    // The compose shop: three slots of 36 at (40, 60) 119 apart, the
    // compose button at (190, 190).
    std::vector<NamedPicture> shop;
    Picture back = Panel(370, 240, 0xff401418, "Smithy");
    static const char* const kSlotNames[3] = {"Piece", "Piece", "Spark"};
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t x = 40 + 119 * i;
        back.FillRect(x, 60, x + 36, 96, 0xff200808);
        back.FrameRect(x - 1, 59, x + 37, 97, kGold);
        DrawLabel(back, kSlotNames[i], x + 18, 110, 13, 0xfff0d0);
    }
    shop.push_back({"IMG_ComposeShopBack", back});
    shop.push_back({"IMG_ComposeBtnNm", Face(120, 30, 0xffc04020, "Compose", 15, 0)});
    shop.push_back({"IMG_ComposeBtnHv", Face(120, 30, 0xffc04020, "Compose", 15, 1)});
    shop.push_back({"IMG_ComposeBtnDn", Face(120, 30, 0xffc04020, "Compose", 15, 2)});
    AddImageSet(context, "Image\\ComposeShop", shop, 512);

    // The dialog: the two pieces' rows in columns at 158 and 379, the
    // result's at 686, ten rows from y 138, 37 apart; OK and Cancel below.
    std::vector<NamedPicture> dialog;
    Picture board = Panel(880, 560, 0xff301012, "Compose");
    static const int32_t kColumns[3] = {158, 379, 686};
    static const char* const kHeads[3] = {"First piece", "Second piece", "Result"};
    for (int32_t c = 0; c < 3; ++c) {
        DrawLabel(board, kHeads[c], kColumns[c] + 84, 60, 14, 0xfff0d0);
        board.FrameRect(kColumns[c] - 1, 84, kColumns[c] + 37, 122, kGold);
        for (int32_t r = 0; r < 10; ++r)
            board.FrameRect(kColumns[c], 138 + 37 * r, kColumns[c] + 168, 174 + 37 * r, 0xff603030);
    }
    dialog.push_back({"IMG_ComposeBack", board});
    Picture row(168, 36, 0xff603820);
    row.FrameRect(0, 0, 168, 36, kGold);
    dialog.push_back({"IMG_AttriGridBtnNm", row});
    Picture blank(168, 36, 0x40f0d070);
    blank.FrameRect(0, 0, 168, 36, 0xfff0d070);
    dialog.push_back({"IMG_BlankRow", blank});
    dialog.push_back({"IMG_CpsOK", Face(120, 30, 0xff208040, "OK", 15, 0)});
    dialog.push_back({"IMG_CpsOKHover", Face(120, 30, 0xff208040, "OK", 15, 1)});
    dialog.push_back({"IMG_CpsOKDown", Face(120, 30, 0xff208040, "OK", 15, 2)});
    dialog.push_back({"IMG_CpsCancel", Face(120, 30, 0xff902020, "Cancel", 15, 0)});
    dialog.push_back({"IMG_CpsCancelHover", Face(120, 30, 0xff902020, "Cancel", 15, 1)});
    dialog.push_back({"IMG_CpsCancelDown", Face(120, 30, 0xff902020, "Cancel", 15, 2)});
    AddImageSet(context, "Image\\Compose", dialog, 1024);
}
