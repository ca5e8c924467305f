// Feeds arbitrary bytes as a table text to the four dialog table readers,
// then queues every id the tables hold on a dialog board (dialogs with a
// number and a text as format arguments, groups that may reach themselves,
// selections) and reads the pages through. None may read out of bounds,
// hang, crash or grow the queue without end.
#include <cstddef>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/TextTableReader.h"
#include "script/DialogBoard.h"
#include "script/DialogTables.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    DialogTables tables;
    CTextTableReader table;
    for (auto read : {DialogTableReader::ReadDialogs, DialogTableReader::ReadPictures, DialogTableReader::ReadGroups,
                      DialogTableReader::ReadSelections}) {
        table.OpenFromString(text);
        read(table, tables);
    }
    std::vector<int32_t> ids;
    for (const auto& dialog : tables.dialogs) ids.push_back(dialog.first);
    // Only the ids that an id of the shared space can name.
    for (const auto& group : tables.groups)
        if (group.first >= 0 && group.first < CDialogBoard::kSelectionBase - CDialogBoard::kGroupBase)
            ids.push_back(CDialogBoard::kGroupBase + group.first);
    for (const auto& selection : tables.selections)
        if (selection.first >= 0 && selection.first <= INT32_MAX - CDialogBoard::kSelectionBase)
            ids.push_back(CDialogBoard::kSelectionBase + selection.first);

    CDialogBoard board;
    board.SetTables(tables);
    for (const int32_t id : ids) {
        if (id < CDialogBoard::kGroupBase) {
            const std::string formatted = board.FormatDialogText(id, 7, "seven");
            FuzzCheck(formatted.size() < CDialogBoard::kFormatBufferSize);
            board.AddDialog(id, 7, "seven");
        } else {
            board.AddDialog(id);
        }
        FuzzCheck(board.GetQueue().size() <= CDialogBoard::kMaxQueue);
        for (int i = 0; i < 64 && !board.IsDialogOver(); ++i) {
            board.Update();
            board.Advance();
        }
    }
    return 0;
}
