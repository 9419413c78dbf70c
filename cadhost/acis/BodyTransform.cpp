#include "BodyTransform.h"

#include "Fields.h"
#include "SatReader.h"

namespace acis {

Transform readBodyTransform(const RecordSet& set, int index) {
    Fields f = Fields::ofTransform(set, index);
    std::vector<Token> fromText;
    if (f.nextIs(Token::Kind::Text)) {
        // Writers other than AutoCAD store the SAT text of the transform in SAB.
        tokenizeSatFields(f.next().text, fromText);
    }
    auto numberAt = [&](std::size_t i) {
        if (fromText.empty()) {
            return f.number();
        }
        if (i >= fromText.size() || fromText[i].kind != Token::Kind::Number) {
            throw Malformed("bad transform");
        }
        return fromText[i].number;
    };
    Transform t;
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
            t.rows[r][c] = numberAt(r * 3 + c);
        }
    }
    for (std::size_t c = 0; c < 3; ++c) {
        t.translation[c] = numberAt(9 + c);
    }
    t.scale = numberAt(12);
    if (t.scale == 0.0 || t.lengthFactor() == 0.0) {
        throw Malformed("degenerate transform");
    }
    return t;
}

Transform composed(const Transform& outer, const Transform& inner) {
    Transform t;
    for (std::size_t r = 0; r < 3; ++r) {
        // outer's linear part without its scale, applied to inner's row.
        t.rows[r] = outer.vector(inner.rows[r]) * (1.0 / outer.scale);
    }
    t.translation = outer.point(inner.translation);
    t.scale = outer.scale * inner.scale;
    return t;
}

}  // namespace acis
