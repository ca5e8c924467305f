// The search conditions of the connection list. Each holds the table it
// reads and a value, -1 while off; the value comes from a typed text of the
// ten digits only (anything else turns the condition off). Without a table
// a condition accepts nothing: there is no connection to look at.
//
//   IdMatchFilter      "Id:" the connection is v
//   WithinMapFilter    "Map:" the connection lies on map v
//   ShareSourceFilter  "From:" connection v leads to it
//   ShareTargetFilter  "To:" it leads to connection v
//   EventFlagFilter    "Flag:" one of its destination groups waits on flag v
#pragma once
#include <cstdint>
#include <string>

#include "game/map/editor/CnnSorter.h"

class CnnFilter {
public:
    virtual ~CnnFilter() = default;
    virtual bool Accept(int32_t id) const = 0;
    virtual bool IsActive() const { return true; }
    virtual void SetValueFromText(const std::string& text) = 0;

    void SetTable(const MapConnectionTableMap* table) { m_table = table; }
    int32_t GetValue() const { return m_value; }

    // -1 for an empty text or one with a character other than "0123456789";
    // the text's decimal value otherwise (past the int range: off as well).
    static int32_t ParseValue(const std::string& text);

protected:
    // The table's record, or null.
    const MapConnection* Find(int32_t id) const;

    const MapConnectionTableMap* m_table = nullptr;
    int32_t m_value = -1;
};

// The conditions of the window: active while their value is set, all
// parsing their text alike.
class CnnValueFilter : public CnnFilter {
public:
    bool IsActive() const override { return m_value != -1; }
    void SetValueFromText(const std::string& text) override { m_value = ParseValue(text); }
};

class IdMatchFilter : public CnnValueFilter {
public:
    bool Accept(int32_t id) const override;
};

class WithinMapFilter : public CnnValueFilter {
public:
    bool Accept(int32_t id) const override;
};

class ShareSourceFilter : public CnnValueFilter {
public:
    bool Accept(int32_t id) const override;
};

class ShareTargetFilter : public CnnValueFilter {
public:
    bool Accept(int32_t id) const override;
};

class EventFlagFilter : public CnnValueFilter {
public:
    bool Accept(int32_t id) const override;
};
