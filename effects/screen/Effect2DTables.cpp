/*
 * Fills the effect manager's event and resource tables from text tables, one row at a time. Both
 * readers fetch numbers through a small column helper that leaves a field at its default when the
 * column is absent. Event rows are appended under their event id and must stand together, while
 * resource rows are stored by id and can be handed to a preload callback.
 */
#include "effects/screen/Effect2DTables.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/files/ConfigFile.h"
#include "engine/files/TextTableReader.h"

namespace {

// The message thrown for a split event: it must outlive the throw.
char g_message[512];

// atoi's reading, saturated instead of undefined past the int range.
int32_t ToInt(const std::string& text)
{
    // Reading stops at the first character that is not part of the number, so "12ab" gives 12, and
    // 5000000000 is held at 2147483647.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Keeps a reference to the table and reads its current row, so it must not outlive the table.
class Columns {
public:
    explicit Columns(const CTextTableReader& table) : m_table(table) {}
    template <class T>
    void Int(int column, T& field) const
    {
        std::string text;
        if (m_table.GetColumn(column, text)) field = static_cast<T>(ToInt(text));
    }
    void Flag(int column, bool& field) const
    {
        std::string text;
        if (m_table.GetColumn(column, text)) field = ToInt(text) != 0;
    }

private:
    const CTextTableReader& m_table;
};

} // namespace

void ReadEffect2DList(CTextTableReader& table, Effect2DEventTable& events)
{
    bool first = true;
    int32_t lastEvent = 0;
    while (table.ReadRow()) {
        if (table.GetColumnCount() == 0) continue;
        const Columns c(table);
        Effect2DElement element;
        c.Int(0, element.eventId);
        c.Int(2, element.kind);
        c.Int(3, element.resourceId);
        std::string parameters;
        if (table.GetColumn(4, parameters))
            ParseIntList(parameters.c_str(), element.p,
                         static_cast<int>(std::min<size_t>(parameters.size(), kEffect2DParamTextLimit)),
                         Effect2DElement::kParamCount);
        c.Int(5, element.duration);
        c.Flag(6, element.loop);
        c.Int(7, element.loopTime);
        c.Int(8, element.start.x);
        c.Int(9, element.start.y);
        c.Int(10, element.end.x);
        c.Int(11, element.end.y);
        c.Int(12, element.delay);
        c.Flag(13, element.gameTime);
        // Rows of one event must be adjacent: ids 5, 5, 7 pass, while 5, 7, 5 throws at the third
        // row. Events stored before the throw stay in the table.
        if (!first && element.eventId != lastEvent && events.count(element.eventId)) {
            std::snprintf(g_message, sizeof g_message, "%s wrong, use a same Event ID %d!", table.GetPath().c_str(),
                          element.eventId);
            // Thrown as const char*, so a handler has to catch that type.
            throw static_cast<const char*>(g_message);
        }
        first = false;
        lastEvent = element.eventId;
        events[element.eventId].push_back(element);
    }
}

void ReadEffect2DResList(CTextTableReader& table, Effect2DResourceTable& resources,
                         const std::function<void(const Effect2DResource&)>& preload)
{
    while (table.ReadRow()) {
        std::string name;
        if (!table.GetColumn(3, name)) continue;
        const Columns c(table);
        int32_t id = -1, kind = 0, load = 0;
        c.Int(0, id);
        c.Int(1, kind);
        c.Int(2, load);
        // A repeated id overwrites the earlier entry, so the last row wins.
        Effect2DResource& resource = resources[id];
        resource.name = name;
        resource.kind = static_cast<int8_t>(kind);
        // The entry is complete before the callback sees it; an empty callback is skipped.
        if (load == 1 && preload) preload(resource);
    }
}
