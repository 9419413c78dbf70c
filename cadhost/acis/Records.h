#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace acis {

// Thrown inside the readers for data that cannot be read; the public functions
// turn it into "no extents" so that damaged data never reaches a caller as an error.
class Malformed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The record types whose fields the extents need; everything else is Other.
enum class RecordType : std::uint8_t {
    Other,
    Body,
    Lump,
    Shell,
    Subshell,
    Wire,
    Face,
    Loop,
    Coedge,
    Edge,
    Vertex,
    Point,
    Transform,
    PlaneSurface,
    ConeSurface,
    SphereSurface,
    TorusSurface,
    SplineSurface,
    StraightCurve,
    EllipseCurve,
    IntCurve,
    OtherSurface,  // a surface kind the extents do not read
    OtherCurve,    // a curve kind the extents do not read
};

[[nodiscard]] RecordType recordTypeOf(std::string_view name);
// The name of a record type as messages show it ("face", "plane-surface").
[[nodiscard]] std::string_view recordTypeName(RecordType type);

// One value of a record in a form shared by SAT text and SAB binary, so that a
// single walker reads both: positions and vectors are spread into three numbers,
// the SAB booleans become the words SAT writes for them.
struct Token {
    enum class Kind : std::uint8_t { Pointer, Number, Word, Text, Bool, SubStart, SubEnd };
    Kind kind = Kind::Number;
    bool flag = false;      // Bool: true is the SAB tag 0x0A
    double number = 0.0;    // Number, Pointer (a record index, -1 null)
    std::string_view text;  // Word, Text
};

// A token as a message shows it: "$7", "2.5", "forward", "the start of a subtype".
[[nodiscard]] std::string describe(const Token& token);

struct Record {
    RecordType type = RecordType::Other;
    std::uint32_t first = 0;  // index of the first field in RecordSet::tokens
    std::uint32_t count = 0;  // fields after the type name
};

// The records of one SAT or SAB stream, indexed as the pointers count them.
struct RecordSet {
    int version = 0;
    std::vector<Record> records;
    std::vector<Token> tokens;

    // Empties the set but keeps its memory for the next body.
    void clear() {
        version = 0;
        records.clear();
        tokens.clear();
    }

    // Fields before the type-specific ones: the attribute pointer, and from
    // version 700 on an id and a pattern pointer.
    [[nodiscard]] std::uint32_t prefixLength() const { return version >= 700 ? 3 : 1; }
};

}  // namespace acis
