#pragma once

#include <cmath>
#include <string>

#include "AcisGeometry.h"
#include "Records.h"

namespace acis {

// Reads the type-specific fields of one record in order.
class Fields {
public:
    Fields(const RecordSet& set, int index)
        : mSet(set), mRecord(set.records[static_cast<std::size_t>(index)]), mIndex(index) {
        mPos = set.prefixLength();
    }
    // A transform is no entity: it has an attribute pointer and, from version 700
    // on, an id, but no pattern pointer.
    static Fields ofTransform(const RecordSet& set, int index) {
        Fields f(set, index);
        f.mPos = set.version >= 700 ? 2 : 1;
        return f;
    }

    [[nodiscard]] const Token& peek() const {
        if (mPos >= mRecord.count) {
            fail("more fields", nullptr);
        }
        return mSet.tokens[mRecord.first + mPos];
    }
    const Token& next() {
        const Token& t = peek();
        ++mPos;
        return t;
    }
    [[nodiscard]] bool nextIs(Token::Kind kind) const {
        return mPos < mRecord.count && mSet.tokens[mRecord.first + mPos].kind == kind;
    }
    void skip(std::uint32_t n) { mPos += n; }
    // A record index, or -1 for the null pointer.
    int pointer() {
        const Token& t = next();
        if (t.kind != Token::Kind::Pointer) {
            fail("a pointer", &t);
        }
        if (t.number < -1.0 || t.number >= static_cast<double>(mSet.records.size())) {
            fail("a pointer to one of the records", &t);
        }
        return static_cast<int>(t.number);
    }
    double number() {
        const Token& t = next();
        if (t.kind != Token::Kind::Number || !std::isfinite(t.number)) {
            fail("a number", &t);
        }
        return t.number;
    }
    Vec3 vec() {
        const double x = number();
        const double y = number();
        return {x, y, number()};
    }
    // "forward" / "reversed" in SAT, 0 / 1 in the oldest SAT, false / true in SAB.
    bool reversed() {
        const Token& t = next();
        if (t.kind == Token::Kind::Bool) {
            return t.flag;
        }
        if (t.kind == Token::Kind::Word && (t.text == "forward" || t.text == "reversed")) {
            return t.text == "reversed";
        }
        if (t.kind == Token::Kind::Number && (t.number == 0.0 || t.number == 1.0)) {
            return t.number == 1.0;
        }
        fail("a sense (forward, reversed, 0 or 1)", &t);
    }

    // Throws Malformed naming this record, what was expected and what was found.
    [[noreturn]] void fail(const char* expected, const Token* found) const {
        std::string what = "record " + std::to_string(mIndex) + ": " +
                           std::string(recordTypeName(mRecord.type)) + ": expected " + expected;
        what += found ? ", found " + describe(*found) : ", found the record's end";
        throw Malformed(what);
    }

private:
    const RecordSet& mSet;
    const Record& mRecord;
    int mIndex = 0;
    std::uint32_t mPos = 0;
};

}  // namespace acis
