/*
 * Reads a precompiled Lua 5.2 chunk in the order Lua loads it and refuses it at the first thing
 * out of place. Reader hands out bytes, words and sizes and does not move past the end; Checker
 * drives it from the header into the main function and recurses into the nested ones. Within a
 * function the layout is read first, then the upvalue references of its children are tested, then
 * CheckCode tests the operands and CheckListTables follows the registers. That last step indexes
 * with operands CheckCode has already bounded, so it must stay behind it. The first cause found
 * ends the whole check and reaches the caller through Run.
 */
#include "script/PrecompiledChunkCheck.h"

#include <bitset>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The header this Lua writes and reads: version 5.2, official format, little
// endian, 4-byte int, 8-byte size_t, 4-byte instructions, 8-byte floating
// numbers, then the tail that catches text-mode conversions.
const unsigned char kHeader[] = {0x1b, 'L', 'u', 'a', 0x52, 0, 1, 4, 8, 4, 8, 0, 0x19, 0x93, '\r', '\n', 0x1a, '\n'};
// Reader takes four bytes for a word and eight for a size whatever the build, so these must match
// the sizes named in kHeader.
static_assert(sizeof(int) == 4 && sizeof(size_t) == 8 && sizeof(double) == 8, "the chunk layout assumes these sizes");

// The main function is depth 0, so depth 200 still passes and 201 is refused. It also bounds the
// recursion of CheckFunction.
constexpr int kMaxNesting = 200;   // Lua's parser nests functions no deeper
constexpr int kMaxUpvalues = 255;  // a closure counts its upvalues in a byte
// The smallest function CheckCode can accept: two line words (8), three bytes (3), the code count
// and one return (8), the counts of constants, nested functions and upvalues (12), an absent
// source name (8), and the counts of lines, locals and upvalue names (12).
constexpr int kMinFunctionBytes = 51;

// The instruction set of Lua 5.2, in its order.
enum Op {
    // The position is the opcode number, from MOVE 0 to EXTRAARG 39, so the order must not change.
    // An opcode has six bits; 40 to 63 have no name here and end in the default case of CheckCode.
    MOVE, LOADK, LOADKX, LOADBOOL, LOADNIL, GETUPVAL, GETTABUP, GETTABLE, SETTABUP, SETUPVAL, SETTABLE, NEWTABLE,
    SELF, ADD, SUB, MUL, DIV, MOD, POW, UNM, NOT, LEN, CONCAT, JMP, EQ, LT, LE, TEST, TESTSET, CALL, TAILCALL,
    RETURN, FORLOOP, FORPREP, TFORCALL, TFORLOOP, SETLIST, CLOSURE, VARARG, EXTRAARG, kOpCount
};

// A signed Bx is stored in 18 bits with this offset added: 131071 stands for 0 and 131070 for -1.
constexpr int kMaxSignedBx = (1 << 17) - 1;
// Set in a B or C operand, it makes the low eight bits a constant's index; clear, the operand is a
// register. 258 is constant 2, 5 is register 5.
constexpr uint32_t kConstantBit = 1u << 8;

// From the low end an instruction holds 6 bits of opcode, 8 of A, 9 of C and 9 of B. Bx covers C
// and B together, Ax everything above the opcode.
uint32_t OpOf(uint32_t i) { return i & 0x3f; }
uint32_t AOf(uint32_t i) { return (i >> 6) & 0xff; }
uint32_t COf(uint32_t i) { return (i >> 14) & 0x1ff; }
uint32_t BOf(uint32_t i) { return (i >> 23) & 0x1ff; }
uint32_t BxOf(uint32_t i) { return i >> 14; }
int64_t SignedBxOf(uint32_t i) { return static_cast<int64_t>(BxOf(i)) - kMaxSignedBx; }
uint32_t AxOf(uint32_t i) { return i >> 6; }

// The size a table instruction asks for, decoded as Lua does ("floating
// byte"); Lua computes it in an int, where the larger codes overflow into
// negative sizes that it then walks.
int64_t FloatingByteValue(uint32_t x)
{
    // Three low bits of mantissa, five of exponent. Code 231 gives 15 << 27 = 2013265920, which
    // still fits an int; code 232 gives 8 << 28 = 2147483648, which NEWTABLE's check refuses. The
    // 64-bit result keeps such values positive.
    const uint32_t e = (x >> 3) & 0x1f;
    if (e == 0) return x;
    return static_cast<int64_t>((x & 7) + 8) << (e - 1);
}
constexpr int64_t kMaxInt = 0x7fffffff;
constexpr int64_t kFieldsPerFlush = 50;

// A forward-only cursor that borrows the bytes: the string must outlive it. Byte, Word and Skip
// leave the position alone when they fail.
class Reader {
public:
    explicit Reader(const std::string& bytes)
        : m_data(reinterpret_cast<const unsigned char*>(bytes.data())), m_left(bytes.size())
    {
    }

    size_t Left() const { return m_left; }
    bool Skip(uint64_t count)
    {
        // Compared in 64 bits before the pointer moves, so even a huge size read from the chunk
        // cannot wrap around and pass.
        if (count > m_left) return false;
        m_data += count;
        m_left -= static_cast<size_t>(count);
        return true;
    }
    bool Byte(uint32_t& value)
    {
        if (m_left < 1) return false;
        value = m_data[0];
        return Skip(1);
    }
    bool Word(uint32_t& value)
    {
        if (m_left < 4) return false;
        // Put together byte by byte, low byte first, so neither the alignment of the data nor the
        // host's byte order matters. The bytes 1, 2, 0, 0 give 513.
        value = static_cast<uint32_t>(m_data[0]) | static_cast<uint32_t>(m_data[1]) << 8 |
                static_cast<uint32_t>(m_data[2]) << 16 | static_cast<uint32_t>(m_data[3]) << 24;
        return Skip(4);
    }
    // A count or position; Lua refuses negative ones.
    bool Count(uint32_t& value) { return Word(value) && value <= 0x7fffffffu; }
    // Passes on the full 64-bit value without judging it; the limit comes when Skip compares it
    // with what remains.
    bool Size(uint64_t& value)
    {
        uint32_t low = 0;
        uint32_t high = 0;
        if (!Word(low) || !Word(high)) return false;
        value = static_cast<uint64_t>(high) << 32 | low;
        return true;
    }
    bool Header()
    {
        // The length is tested first so that memcmp stays inside the bytes.
        if (m_left < sizeof kHeader || std::memcmp(m_data, kHeader, sizeof kHeader) != 0) return false;
        return Skip(sizeof kHeader);
    }

private:
    const unsigned char* m_data;
    size_t m_left;
};

// What a function's parent needs to know of it.
struct Function {
    // The frame size, read from one byte: registers 0 to maxStack - 1 exist, and the highest
    // possible one is 254.
    uint32_t maxStack = 0;
    uint32_t upvalueCount = 0;
    std::vector<std::pair<uint32_t, uint32_t>> upvalues;  // (in the parent's stack, index)
};

// Good for one chunk only, as its reader does not rewind.
class Checker {
public:
    explicit Checker(const std::string& bytes) : m_reader(bytes) {}

    bool Run(std::string& error)
    {
        if (!m_reader.Header()) return Fail(error, "the header is not this Lua's (5.2, 64-bit, little endian)");
        Function main;
        if (!CheckFunction(0, main)) return Fail(error, m_error);
        // The main function gets the globals as its one upvalue; more would be null.
        if (main.upvalueCount > 1) return Fail(error, "the main function has more than one upvalue");
        if (m_reader.Left() != 0) return Fail(error, "bytes follow the end of the chunk");
        return true;
    }

private:
    static bool Fail(std::string& error, const std::string& cause)
    {
        error = cause;
        return false;
    }
    // Keeps the cause for Run to hand out and returns false, so that a check can fail and leave in
    // one statement.
    bool Fail(const std::string& cause)
    {
        m_error = cause;
        return false;
    }
    bool Truncated() { return Fail("the chunk is truncated or a count is too large"); }

    // In this format the size counts the closing zero byte: an empty string has size 1, "a" has
    // size 2, and size 0 means that there is no string at all. The characters themselves are
    // skipped unread.
    bool String(bool mayBeEmpty)
    {
        uint64_t size = 0;
        if (!m_reader.Size(size)) return Truncated();
        if (size == 0 && !mayBeEmpty) return Fail("a string that must have a value has none");
        return m_reader.Skip(size) || Truncated();
    }

    // Reads one function in file order and leaves the reader just behind it, where the next
    // sibling or the parent's remaining data begins. The children come before the parent's own
    // upvalues in the file, so what they take from the parent can be tested only after both are
    // read.
    bool CheckFunction(int depth, Function& function)
    {
        if (depth > kMaxNesting) return Fail("functions nest too deep");
        uint32_t line = 0;
        uint32_t params = 0;
        uint32_t vararg = 0;
        // The first and last source line; neither is used, so both go into one variable and any
        // value will do.
        if (!m_reader.Word(line) || !m_reader.Word(line)) return Truncated();
        if (!m_reader.Byte(params) || !m_reader.Byte(vararg) || !m_reader.Byte(function.maxStack)) return Truncated();
        if (params > function.maxStack) return Fail("a function has more parameters than registers");

        uint32_t codeSize = 0;
        // Bounded before the vector is made, so a damaged count cannot ask for gigabytes. Dividing
        // what is left, rather than multiplying the count, avoids an overflow.
        if (!m_reader.Count(codeSize) || codeSize > m_reader.Left() / 4) return Truncated();
        std::vector<uint32_t> code(codeSize);
        for (uint32_t& instruction : code)
            if (!m_reader.Word(instruction)) return Truncated();

        uint32_t constants = 0;
        // Each constant takes at least its type byte, so a larger count cannot be true.
        if (!m_reader.Count(constants) || constants > m_reader.Left()) return Truncated();
        for (uint32_t k = 0; k < constants; ++k) {
            uint32_t type = 0;
            if (!m_reader.Byte(type)) return Truncated();
            bool read = true;
            switch (type) {
            case 0: break;                                   // nil
            case 1: read = m_reader.Skip(1); break;          // boolean
            case 3: read = m_reader.Skip(8); break;          // number
            case 4: if (!String(false)) return false; break; // string
            default: return Fail("a constant has an unknown type");
            }
            if (!read) return Truncated();
        }

        uint32_t nestedCount = 0;
        // With 100 bytes left there is room for one nested function at most, which keeps the
        // vector below in proportion to the file.
        if (!m_reader.Count(nestedCount) || nestedCount > m_reader.Left() / kMinFunctionBytes) return Truncated();
        std::vector<Function> nested(nestedCount);
        for (Function& child : nested)
            if (!CheckFunction(depth + 1, child)) return false;

        if (!m_reader.Count(function.upvalueCount) || function.upvalueCount > m_reader.Left() / 2) return Truncated();
        if (function.upvalueCount > kMaxUpvalues) return Fail("a function has too many upvalues");
        function.upvalues.resize(function.upvalueCount);
        for (auto& upvalue : function.upvalues)
            if (!m_reader.Byte(upvalue.first) || !m_reader.Byte(upvalue.second)) return Truncated();

        // Must run even though the code is checked later: it moves the reader over the debug data
        // to the next function.
        if (!CheckDebug(codeSize, function.upvalueCount)) return false;

        for (const Function& child : nested)
            for (const auto& upvalue : child.upvalues) {
                // A nonzero first byte names a register of this function, zero one of its own
                // upvalues. The pair (1, 3) needs a frame of at least 4, the pair (0, 3) at least
                // 4 upvalues.
                const uint32_t limit = upvalue.first ? function.maxStack : function.upvalueCount;
                if (upvalue.second >= limit) return Fail("a nested function takes an upvalue that does not exist");
            }
        return CheckCode(code, function, constants, nested, vararg != 0) && CheckListTables(code, nested);
    }

    bool CheckDebug(uint32_t codeSize, uint32_t upvalueCount)
    {
        // The source name, the line table, the local names and the upvalue names may all be
        // absent, as in a stripped chunk.
        if (!String(true)) return false;  // the source name
        uint32_t lines = 0;
        if (!m_reader.Count(lines) || lines > m_reader.Left() / 4) return Truncated();
        // Error messages read the line of the running instruction.
        if (lines != 0 && lines != codeSize) return Fail("the line table does not match the code");
        m_reader.Skip(uint64_t(lines) * 4);
        uint32_t locals = 0;
        // A local takes at least 16 bytes: 8 for the size of its name and 4 for each of its two
        // positions.
        if (!m_reader.Count(locals) || locals > m_reader.Left() / 16) return Truncated();
        for (uint32_t i = 0; i < locals; ++i) {
            uint32_t pc = 0;
            if (!String(false)) return false;
            if (!m_reader.Count(pc) || !m_reader.Count(pc)) return Truncated();
        }
        uint32_t names = 0;
        if (!m_reader.Count(names) || names > m_reader.Left() / 8) return Truncated();
        if (names > upvalueCount) return Fail("more upvalue names than upvalues");
        for (uint32_t i = 0; i < names; ++i)
            if (!String(true)) return false;
        return true;
    }

    // Tests each instruction by itself, in order, whether or not a path leads to it. What depends
    // on the neighbours' jumps waits in takesTop until the loop has seen them all.
    bool CheckCode(const std::vector<uint32_t>& code, const Function& function, uint32_t constants,
                   const std::vector<Function>& nestedFunctions, bool vararg)
    {
        const int64_t size = static_cast<int64_t>(code.size());
        const uint32_t frame = function.maxStack;
        const size_t nested = nestedFunctions.size();
        // With a return at the end, execution cannot run off the array, and a jump that follows a
        // test is never the last instruction.
        if (code.empty() || OpOf(code.back()) != RETURN) return Fail("the code does not end with a return");

        auto reg = [frame](uint64_t r) { return r < frame; };
        auto rk = [&](uint32_t x) { return (x & kConstantBit) ? (x & 0xff) < constants : x < frame; };
        auto next = [&](int64_t pc, uint32_t op) { return pc + 1 < size && OpOf(code[pc + 1]) == op; };
        std::vector<bool> target(code.size(), false);
        // Tests a destination and marks it in one go. The marks are complete only after the loop,
        // as a later jump may lead back to an instruction already passed.
        auto jump = [&](int64_t to) {
            if (to < 0 || to >= size) return false;
            target[to] = true;
            return true;
        };
        // Instructions that take the stack top another one set.
        auto setsTop = [](uint32_t i) {
            // These leave an open number of values: a call with C 0 all its results, a vararg with
            // B 0 all the extra arguments.
            return (OpOf(i) == CALL && COf(i) == 0) || OpOf(i) == TAILCALL || (OpOf(i) == VARARG && BOf(i) == 0);
        };
        std::vector<int64_t> takesTop;

        for (int64_t pc = 0; pc < size; ++pc) {
            const uint32_t i = code[pc];
            const uint32_t a = AOf(i), b = BOf(i), c = COf(i);
            bool ok = true;
            switch (OpOf(i)) {
            case MOVE: case UNM: case NOT: case LEN: ok = reg(a) && reg(b); break;
            case LOADK: ok = reg(a) && BxOf(i) < constants; break;
            case LOADKX: ok = reg(a) && next(pc, EXTRAARG) && AxOf(code[pc + 1]) < constants; break;
            case LOADBOOL: ok = reg(a) && (c == 0 || jump(pc + 2)); break;
            // Clears a to a + b, so testing the last register covers them all: a 3 and b 2 need
            // register 5.
            case LOADNIL: ok = reg(uint64_t(a) + b); break;
            case GETUPVAL: case SETUPVAL: ok = reg(a) && b < function.upvalueCount; break;
            case GETTABUP: ok = reg(a) && b < function.upvalueCount && rk(c); break;
            case GETTABLE: ok = reg(a) && reg(b) && rk(c); break;
            case SETTABUP: ok = a < function.upvalueCount && rk(b) && rk(c); break;
            case SETTABLE: ok = reg(a) && rk(b) && rk(c); break;
            case NEWTABLE: ok = reg(a) && FloatingByteValue(b) <= kMaxInt && FloatingByteValue(c) <= kMaxInt; break;
            case SELF: ok = reg(uint64_t(a) + 1) && reg(b) && rk(c); break;
            case ADD: case SUB: case MUL: case DIV: case MOD: case POW: ok = reg(a) && rk(b) && rk(c); break;
            case CONCAT: ok = reg(a) && b < c && reg(c); break;
            // Offsets count from the next instruction. A nonzero A also closes the upvalues from
            // register A - 1 up.
            case JMP: ok = jump(pc + 1 + SignedBxOf(i)) && (a == 0 || reg(a - 1)); break;
            // Lua carries out the jump behind a test as part of the test, without looking at its
            // opcode first; hence the demand for a JMP.
            case EQ: case LT: case LE: ok = rk(b) && rk(c) && next(pc, JMP); break;
            case TEST: ok = reg(a) && next(pc, JMP); break;
            case TESTSET: ok = reg(a) && reg(b) && next(pc, JMP); break;
            case CALL:
            case TAILCALL:
                // B is the argument count plus one and C the result count plus one; 0 means up to
                // the top. With a 2, b 3 and c 3 the arguments end in register 4 and the results
                // in register 3.
                ok = reg(a) && (b == 0 || reg(uint64_t(a) + b - 1)) && (c < 2 || reg(uint64_t(a) + c - 2));
                if (b == 0) takesTop.push_back(pc);
                break;
            case RETURN:
                ok = reg(a) && (b < 2 || reg(uint64_t(a) + b - 2));
                if (b == 0) takesTop.push_back(pc);
                break;
            case FORLOOP: case FORPREP: ok = reg(uint64_t(a) + 3) && jump(pc + 1 + SignedBxOf(i)); break;
            // The iterator, state and control value are copied to a + 3 up to a + 5 for the call,
            // and C results then land from a + 3 on.
            case TFORCALL: ok = reg(uint64_t(a) + 5) && reg(uint64_t(a) + 2 + c) && next(pc, TFORLOOP); break;
            case TFORLOOP: ok = reg(uint64_t(a) + 1) && jump(pc + 1 + SignedBxOf(i)); break;
            case SETLIST: {
                // The batch number: where the list is stored, an int again.
                const int64_t batch = c != 0 ? c : next(pc, EXTRAARG) ? AxOf(code[pc + 1]) : 0;
                // The items sit in a + 1 to a + b. Batch 3 stores from index 101 on; 511 is the
                // largest B, so the last index fits an int. A missing extra argument left the
                // batch at 0 and is refused here too.
                ok = reg(a) && reg(uint64_t(a) + b) && batch >= 1 &&
                     (batch - 1) * kFieldsPerFlush + 511 <= kMaxInt;
                if (b == 0) takesTop.push_back(pc);
                break;
            }
            case CLOSURE: ok = reg(a) && BxOf(i) < nested; break;
            case VARARG: ok = vararg && reg(a) && (b < 2 || reg(uint64_t(a) + b - 2)); break;
            // Accepted by itself; LOADKX and SETLIST look for it where they need it.
            case EXTRAARG: break;
            default: return Fail("instruction " + std::to_string(pc) + " is unknown");
            }
            if (!ok) return Fail("instruction " + std::to_string(pc) + " reaches outside its function");
        }
        for (int64_t pc : takesTop) {
            const uint32_t before = pc > 0 ? code[pc - 1] : 0;
            // A call takes its arguments up to the top: the one that set it
            // must lie above the called function.
            const uint32_t op = OpOf(code[pc]);
            // A jump to this place would arrive without the top being set. In f(g()) the inner
            // call sits one register above f, which passes; at f's own register or below it would
            // not.
            if (pc == 0 || !setsTop(before) || target[pc] ||
                ((op == CALL || op == TAILCALL) && AOf(before) <= AOf(code[pc])))
                return Fail("instruction " + std::to_string(pc) + " takes a stack top that nothing set");
        }
        return true;
    }

    // A list store (SETLIST) takes the register it fills to hold a table and
    // does not look. Follows every path through the code and refuses a
    // store whose register may hold something else: it must have been made
    // by NEWTABLE and not written since, neither by an instruction nor,
    // while a closure holds it open as an upvalue, by code that instruction
    // may run.
    bool CheckListTables(const std::vector<uint32_t>& code, const std::vector<Function>& nested)
    {
        using Registers = std::bitset<256>;
        // What is known on entry to an instruction, over all the paths found so far.
        struct Facts {
            bool reached = false;
            Registers tables;  // surely hold a table made here
            Registers open;    // may be held open by a closure
        };
        const int64_t size = static_cast<int64_t>(code.size());
        std::vector<Facts> in(code.size());
        std::vector<int64_t> work{0};
        in[0].reached = true;
        // Both ends are included and registers past 255 are dropped, as a + b may exceed them.
        auto range = [](uint32_t from, uint32_t to) {
            Registers r;
            for (uint32_t i = from; i <= to && i < 256; ++i) r.set(i);
            return r;
        };
        // Merges the facts of one more path into an instruction. A register stays a table only if
        // all paths agree, and counts as open if one path says so. Tables only shrink and open
        // only grows, so the work list runs dry even with loops.
        auto flow = [&](int64_t to, const Facts& out) {
            if (to < 0 || to >= size) return;
            Facts& f = in[to];
            if (!f.reached) {
                f = out;
                work.push_back(to);
                return;
            }
            const Registers tables = f.tables & out.tables;
            const Registers open = f.open | out.open;
            if (tables != f.tables || open != f.open) {
                f.tables = tables;
                f.open = open;
                work.push_back(to);
            }
        };
        while (!work.empty()) {
            const int64_t pc = work.back();
            work.pop_back();
            const uint32_t i = code[pc];
            const uint32_t op = OpOf(i), a = AOf(i), b = BOf(i), c = COf(i);
            Facts out = in[pc];
            if (op == SETLIST && !out.tables.test(a))
                return Fail("instruction " + std::to_string(pc) + " fills a list that may not be a table");
            // Instructions that may call a function, a metamethod or, through a
            // collection, a finaliser.
            switch (op) {
            case GETTABUP: case GETTABLE: case SETTABUP: case SETTABLE: case SELF: case ADD: case SUB: case MUL:
            case DIV: case MOD: case POW: case UNM: case LEN: case CONCAT: case EQ: case LT: case LE: case CALL:
            case TAILCALL: case TFORCALL: case NEWTABLE: case CLOSURE: case SETLIST: case VARARG:
                // The code that runs may write to a captured register through its upvalue, so what
                // was known of it is lost.
                out.tables &= ~out.open;
                break;
            default: break;
            }
            Registers written;
            switch (op) {
            case MOVE: case LOADK: case LOADKX: case LOADBOOL: case GETUPVAL: case GETTABUP: case GETTABLE:
            case ADD: case SUB: case MUL: case DIV: case MOD: case POW: case UNM: case NOT: case LEN: case TESTSET:
            case TFORLOOP: case CLOSURE: case NEWTABLE: written = range(a, a); break;
            case LOADNIL: written = range(a, a + b); break;
            case SELF: written = range(a, a + 1); break;
            // Lua joins the strings in place, so the source registers are overwritten as well as
            // the result.
            case CONCAT: written = range(a, a) | range(b, c); break;
            // The called function's frame and its results use the stack from here up.
            case CALL: case TAILCALL: written = range(a, 255); break;
            case FORLOOP: case FORPREP: written = range(a, a + 3); break;
            case TFORCALL: written = range(a + 3, 255); break;
            case VARARG: written = b == 0 ? range(a, 255) : b >= 2 ? range(a, a + b - 2) : Registers(); break;
            default: break;
            }
            out.tables &= ~written;
            // After the clearing above, since NEWTABLE also counts as a write to its own register.
            if (op == NEWTABLE) out.tables.set(a);
            // The captured registers stay open from here on. CheckFunction has tested their
            // numbers against the frame, so they fit the bitset.
            if (op == CLOSURE)
                for (const auto& upvalue : nested[BxOf(i)].upvalues)
                    if (upvalue.first) out.open.set(upvalue.second);
            if (op == JMP && a > 0) out.open &= ~range(a - 1, 255);

            switch (op) {
            case RETURN: break;
            case JMP: case FORPREP: flow(pc + 1 + SignedBxOf(i), out); break;
            case FORLOOP: case TFORLOOP:
                flow(pc + 1, out);
                flow(pc + 1 + SignedBxOf(i), out);
                break;
            // Either the jump behind the test is taken or it is stepped over.
            case EQ: case LT: case LE: case TEST: case TESTSET:
                flow(pc + 1, out);
                flow(pc + 2, out);
                break;
            case LOADBOOL: flow(c != 0 ? pc + 2 : pc + 1, out); break;
            // Steps over the extra argument, which is data and not an instruction to run.
            case LOADKX: flow(pc + 2, out); break;
            case SETLIST: flow(c == 0 ? pc + 2 : pc + 1, out); break;
            default: flow(pc + 1, out); break;
            }
        }
        return true;
    }

    Reader m_reader;
    std::string m_error;
};

} // namespace

namespace ScriptChunk {

// Text does not normally begin with the escape character; empty input counts as text.
bool IsPrecompiled(const std::string& bytes) { return !bytes.empty() && bytes[0] == '\x1b'; }

// The checker lives only for this call, so borrowing the bytes is enough. The error text is
// written only on failure.
bool CheckPrecompiled(const std::string& bytes, std::string& error) { return Checker(bytes).Run(error); }

} // namespace ScriptChunk
