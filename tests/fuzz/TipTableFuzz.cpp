// Feeds arbitrary bytes as the tip table, then enables every tip and opens
// their windows. No row may name a window outside the 22 that tips have,
// and nothing may read out of bounds or crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/files/TextTableReader.h"
#include "gui/VyWindow.h"
#include "script/DialogBoard.h"
#include "script/TipsManager.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTextTableReader table;
    table.OpenFromString(std::string(reinterpret_cast<const char*>(data), size));
    CDialogBoard board;
    // The windows outlive the manager, which unbinds itself from them.
    CVyWindow windows[CTipsManager::kWindowCount];
    CTipsManager tips;
    tips.ReadTips(table);
    for (int32_t i = 0; i < CTipsManager::kWindowCount; ++i) tips.SetTriggerWindow(i, &windows[i]);
    for (const auto& tip : tips.GetTips()) {
        FuzzCheck(tip.second.window >= 0 && tip.second.window < CTipsManager::kWindowCount);
        tips.SetTipEnabled(true, tip.first);
        windows[tip.second.window].Show(false, 0);
        windows[tip.second.window].Show(true, 0);
        tips.CurrentFrameRect();
        tips.Update();
    }
    return 0;
}
