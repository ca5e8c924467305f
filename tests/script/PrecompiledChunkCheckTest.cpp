/*
 * Checks that ScriptChunk::CheckPrecompiled passes Lua 5.2 chunks the compiler wrote and refuses
 * damaged ones with a fitting message. Good chunks come from compiled sources and the sample
 * game's files. Bad ones are cut or changed compiled chunks, or come from a FunctionImage: a test
 * alters fields of a small valid function, and Chunk turns it into bytes. The last test goes
 * through CLuaScriptManager, to show what a refused file leaves in its slot.
 */
#include "script/PrecompiledChunkCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "script/LuaScriptManager.h"
#include "tests/script/ScriptTestSupport.h"

using ScriptTest::CompileChunk;

namespace {

// Instructions by their fields.
uint32_t ABC(uint32_t op, uint32_t a, uint32_t b, uint32_t c) { return op | a << 6 | c << 14 | b << 23; }
uint32_t ABx(uint32_t op, uint32_t a, uint32_t bx) { return op | a << 6 | bx << 14; }
// A signed operand is stored with 131071 added, which keeps the field from going negative: a jump
// of 5 is written as 131076, a jump of -1 as 131070.
uint32_t AsBx(uint32_t op, uint32_t a, int32_t sbx) { return ABx(op, a, static_cast<uint32_t>(sbx + 131071)); }
enum : uint32_t {
    MOVE = 0, LOADK = 1, GETUPVAL = 5, NEWTABLE = 11, JMP = 23, EQ = 24, CALL = 29, RETURN = 31, SETLIST = 36,
    CLOSURE = 37, VARARG = 38, EXTRAARG = 39
};
// B holds the number of returned values plus one, so 1 returns nothing.
const uint32_t kReturn = ABC(RETURN, 0, 1, 0);

// A function of a chunk, written field by field as the compiler does.
struct FunctionImage {
    // With two registers, 0 and 1 exist and a MOVE into 2 is refused. Parameters live in registers
    // too, so params may not exceed maxStack.
    uint8_t params = 0, vararg = 1, maxStack = 2;
    std::vector<uint32_t> code{kReturn};
    std::vector<std::string> stringConstants{"x"};
    std::vector<FunctionImage> nested;
    // The first byte tells where an upvalue is taken from: 1 is a register of the enclosing
    // function, 0 one of its upvalues. The second byte is the index there.
    std::vector<std::pair<uint8_t, uint8_t>> upvalues{{1, 0}};
    std::vector<uint32_t> lines;
    std::vector<std::string> upvalueNames;

    // Lowest byte first, whatever the machine running the test: 200000 comes out as 40 0d 03 00.
    void Int(std::string& out, uint32_t v) const
    {
        for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
    }
    void String(std::string& out, const std::string& s, bool null = false) const
    {
        // The size counts the closing zero byte, so an empty string has size 1 and size 0 is left
        // to mean no string at all. It takes eight bytes, low half first.
        const uint64_t size = null ? 0 : s.size() + 1;
        Int(out, static_cast<uint32_t>(size));
        Int(out, static_cast<uint32_t>(size >> 32));
        if (!null) out += s + '\0';
    }
    // The order of the fields is the format: nothing in the bytes names them, and each list is
    // found only by reading the counts before it. A nested function sits in the middle of its
    // parent, written the same way but without the header.
    void Write(std::string& out) const
    {
        Int(out, 0);
        Int(out, 0);
        out += static_cast<char>(params);
        out += static_cast<char>(vararg);
        out += static_cast<char>(maxStack);
        Int(out, static_cast<uint32_t>(code.size()));
        for (uint32_t i : code) Int(out, i);
        Int(out, static_cast<uint32_t>(stringConstants.size()));
        for (const std::string& s : stringConstants) {
            // Type tag 4 marks a string constant. The text <null> asks for size 0, which the
            // format can express but a constant must not have.
            out += '\x04';
            String(out, s, s == "<null>");
        }
        Int(out, static_cast<uint32_t>(nested.size()));
        for (const FunctionImage& f : nested) f.Write(out);
        Int(out, static_cast<uint32_t>(upvalues.size()));
        for (const auto& u : upvalues) {
            out += static_cast<char>(u.first);
            out += static_cast<char>(u.second);
        }
        String(out, "=test");
        Int(out, static_cast<uint32_t>(lines.size()));
        for (uint32_t l : lines) Int(out, l);
        Int(out, 0);
        Int(out, static_cast<uint32_t>(upvalueNames.size()));
        for (const std::string& n : upvalueNames) String(out, n);
    }
    std::string Chunk() const
    {
        // The length is given because the literal holds zero bytes, at which a plain conversion
        // would stop.
        std::string out("\x1bLua\x52\x00\x01\x04\x08\x04\x08\x00\x19\x93\r\n\x1a\n", 18);
        Write(out);
        return out;
    }
};

bool Accepted(const std::string& chunk)
{
    std::string error;
    const bool ok = ScriptChunk::CheckPrecompiled(chunk, error);
    // The message must be empty exactly when the chunk is accepted.
    EXPECT_EQ(ok, error.empty());
    return ok;
}

TEST(PrecompiledChunkCheck, EveryChunkTheCompilerWritesPasses)
{
    const char* const sources[] = {
        R"(
        local t, n = {}, 0
        local function Count(...) return select('#', ...) end
        function Sum(a, b, ...) local s = a + b for _, v in ipairs({...}) do s = s + v end return s, ... end
        for i = 10, 1, -2 do n = n + i end
        for k, v in pairs({ a = 1, b = 2 }) do t[k] = v and not false or nil end
        local obj = { value = 3 }
        function obj:Get(x) return self.value .. x, #self, -x, x % 2, x ^ 2 end
        local up = 0
        local function Counter() return function() up = up + 1 return up end end
        while n > 0 do n = n - 1 if n == 3 then break end end
        repeat n = n + 1 until n >= 5
        do goto done end ::done::
        t[#t + 1] = { Count(Sum(1, 2, 3)) }
        return Counter()(), Sum(1, 2, ...), obj:Get(Count(...))
        )",
        // A register held open by a closure, then reused for lists.
        R"(
        do local x = 1 f = function() return x end end
        local t = { 1, 2, f(), f and f() or 4, { 5, 6 }, function() return t end, ... }
        for i = 1, 3 do local y = i g = function() return y end local u = { y, g() } end
        return t
        )",
        "return",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        const std::string chunk = CompileChunk(source);
        ASSERT_FALSE(chunk.empty());
        EXPECT_TRUE(Accepted(chunk));
    }
    // More than 2^18 constants and 25,550 list items: the extra-argument
    // forms of constant loads and list stores.
    std::string big = "return {";
    // The numbers all differ, so each needs a constant of its own: indexes run to 269999, beyond
    // the 262143 that fit in Bx.
    for (int i = 0; i < 270000; ++i) big += std::to_string(i) + ".5,";
    big += "}";
    EXPECT_TRUE(Accepted(CompileChunk(big)));
    // The sample game's scripts.
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TestSupport::SampleDataRoot() + "/Data/Lua")) {
        if (entry.path().extension() != ".out") continue;
        SCOPED_TRACE(entry.path().string());
        EXPECT_TRUE(Accepted(TestSupport::ReadFileBytes(entry.path().string())));
        ++checked;
    }
    // Without this, a folder with no compiled script would pass unchecked.
    EXPECT_GT(checked, 0);
}

TEST(PrecompiledChunkCheck, DamagedChunksAreRefused)
{
    const std::string compiled = CompileChunk("local a = 'x' return a");
    // Every shorter piece, and the whole with a byte more.
    for (size_t size = 0; size < compiled.size(); ++size) EXPECT_FALSE(Accepted(compiled.substr(0, size))) << size;
    EXPECT_FALSE(Accepted(compiled + '\0'));
    std::string otherVersion = compiled;
    // Byte 4, right after the four-byte signature, is the version; 0x51 is Lua 5.1.
    otherVersion[4] = 0x51;
    EXPECT_FALSE(Accepted(otherVersion));

    auto with = [](auto change) {
        FunctionImage f;
        change(f);
        return f.Chunk();
    };
    // The unchanged image passes, so a refusal below is due to the change its case makes.
    EXPECT_TRUE(Accepted(with([](FunctionImage&) {})));
    // The cause is looked for inside the message. A leading digit is the index of the refused
    // instruction, counted from 0.
    struct Case {
        const char* cause;
        std::string chunk;
    } cases[] = {
        {"0 reaches outside", with([](FunctionImage& f) { f.code = {ABx(LOADK, 0, 1), kReturn}; })},
        {"0 reaches outside", with([](FunctionImage& f) { f.code = {ABC(MOVE, 2, 0, 0), kReturn}; })},
        {"0 reaches outside", with([](FunctionImage& f) { f.code = {ABC(GETUPVAL, 0, 1, 0), kReturn}; })},
        {"0 reaches outside", with([](FunctionImage& f) { f.code = {AsBx(JMP, 0, 5), kReturn}; })},
        {"does not end with a return", with([](FunctionImage& f) { f.code = {ABC(MOVE, 0, 1, 0)}; })},
        {"0 is unknown", with([](FunctionImage& f) { f.code = {63, kReturn}; })},
        // Sizes that overflow Lua's int: a negative array size it then walks.
        {"0 reaches outside", with([](FunctionImage& f) { f.code = {ABC(NEWTABLE, 0, 244, 0), kReturn}; })},
        {"0 reaches outside", with([](FunctionImage& f) { f.code = {ABC(NEWTABLE, 0, 0, 255), kReturn}; })},
        {"0 reaches outside", with([](FunctionImage& f) {
             // C = 0 takes the batch number from the next instruction. Its 26 bits are all set
             // here: 67108863 batches of 50 items make 3355443150, above the int limit of
             // 2147483647.
             f.code = {ABC(SETLIST, 0, 1, 0), EXTRAARG | 0xffffffc0u, kReturn};
         })},
        {"0 reaches outside", with([](FunctionImage& f) { f.code = {ABC(SETLIST, 0, 1, 0), EXTRAARG, kReturn}; })},
        // A list store into something that is not surely a table.
        {"1 fills a list that may not be a table", with([](FunctionImage& f) {
             // The new table is in register 1, but the store goes to register 0.
             f.code = {ABC(NEWTABLE, 1, 0, 0), ABC(SETLIST, 0, 1, 1), kReturn};
         })},
        {"3 fills a list that may not be a table", with([](FunctionImage& f) {
             // The table's register is held open by a closure that is called.
             f.maxStack = 3;
             f.nested.emplace_back();
             f.nested[0].upvalues = {{1, 0}};
             // The closure in register 1 shares register 0 as its upvalue, so the call may replace
             // the table there before the store at index 3.
             f.code = {ABC(NEWTABLE, 0, 0, 0), ABx(CLOSURE, 1, 0), ABC(CALL, 1, 1, 1), ABC(SETLIST, 0, 1, 1), kReturn};
         })},
        {"0 reaches outside", with([](FunctionImage& f) { f.code = {ABC(EQ, 0, 0, 1), kReturn, kReturn}; })},
        {"0 takes a stack top that nothing set", with([](FunctionImage& f) { f.code = {ABC(CALL, 0, 0, 1), kReturn}; })},
        {"0 reaches outside", with([](FunctionImage& f) {
             f.vararg = 0;
             f.code = {ABC(VARARG, 0, 2, 0), kReturn};
         })},
        {"0 reaches outside", with([](FunctionImage& f) { f.code = {ABx(CLOSURE, 0, 0), kReturn}; })},
        {"takes an upvalue that does not exist", with([](FunctionImage& f) {
             f.nested.emplace_back();
             // The main function has upvalue 0 alone, so index 1 names nothing.
             f.nested[0].upvalues = {{0, 1}};
         })},
        {"more upvalue names than upvalues", with([](FunctionImage& f) { f.upvalueNames = {"_ENV", "extra"}; })},
        {"a string that must have a value has none", with([](FunctionImage& f) { f.stringConstants = {"<null>"}; })},
        {"line table does not match", with([](FunctionImage& f) { f.lines = {1, 2}; })},
        {"more parameters than registers", with([](FunctionImage& f) { f.params = 3; })},
        {"main function has more than one upvalue", with([](FunctionImage& f) { f.upvalues = {{1, 0}, {1, 1}}; })},
        {"truncated", with([](FunctionImage& f) { f.stringConstants.assign(1, std::string(3, 'y')); }).substr(0, 60)},
        {"nest too deep", with([](FunctionImage& f) {
             FunctionImage* inner = &f;
             for (int i = 0; i < 205; ++i) {
                 // Each level gets a single child, so no vector grows again and the pointer into
                 // it stays valid.
                 inner->nested.emplace_back();
                 inner = &inner->nested.back();
             }
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        std::string error;
        EXPECT_FALSE(ScriptChunk::CheckPrecompiled(c.chunk, error));
        // A chunk refused for some other reason would prove nothing about its case, so the message
        // is checked too.
        EXPECT_NE(std::string::npos, error.find(c.cause)) << error;
    }
}

TEST(PrecompiledChunkCheck, TheHostRefusesADamagedScriptFile)
{
    ScriptTest::ScriptDataRoot root;
    TestSupport::RecordedMessageBoxes boxes;
    CLuaScriptManager scripts;
    FunctionImage f;
    // Index 200000 fits the instruction but the image has one constant. The later, whole file
    // differs only in loading constant 0.
    f.code = {ABx(LOADK, 0, 200000), ABC(RETURN, 0, 2, 0), kReturn};
    // Refused unrun: the slot holds the interface alone.
    EXPECT_EQ(0, scripts.LoadScript(0, root.AddRawFile("Data/Lua/damaged.out", f.Chunk())));
    EXPECT_TRUE(scripts.HasScript(0));
    EXPECT_TRUE(boxes.Boxes().empty());
    // The same file whole loads and runs.
    f.code[0] = ABx(LOADK, 0, 0);
    EXPECT_EQ(0, scripts.LoadScript(0, root.AddRawFile("Data/Lua/whole.out", f.Chunk())));
    EXPECT_TRUE(boxes.Boxes().empty());
}

} // namespace
