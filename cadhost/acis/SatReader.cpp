#include "SatReader.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace acis {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A number token as SAT writes it ("-2.5", "1e-06", "9.99e-007").
bool parseNumber(std::string_view s, double& value) {
    if (s.empty()) {
        return false;
    }
    const char c = s.front();
    if (!(c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9'))) {
        return false;
    }
    const char* begin = s.data() + (c == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

bool parseInteger(std::string_view s, long long& value) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// Reads the next raw token of the text at pos; strings "@len text" come back whole
// with isText set. Returns false at the end of the text.
bool nextToken(std::string_view text, std::size_t& pos, std::string_view& token, bool& isText) {
    while (pos < text.size() && isSpace(text[pos])) {
        ++pos;
    }
    if (pos >= text.size()) {
        return false;
    }
    isText = false;
    if (text[pos] == '#') {
        token = text.substr(pos, 1);
        ++pos;
        return true;
    }
    const std::size_t start = pos;
    while (pos < text.size() && !isSpace(text[pos]) && text[pos] != '#') {
        ++pos;
    }
    token = text.substr(start, pos - start);
    long long len = 0;
    if (token.size() > 1 && token.front() == '@' && parseInteger(token.substr(1), len)) {
        // One blank separates the length from the characters, which may hold blanks.
        if (len < 0 || pos + 1 + static_cast<std::size_t>(len) > text.size()) {
            throw Malformed("string runs past the end of the data");
        }
        token = text.substr(pos + 1, static_cast<std::size_t>(len));
        pos += 1 + static_cast<std::size_t>(len);
        isText = true;
    }
    return true;
}

Token classify(std::string_view raw, bool isText) {
    Token t;
    if (isText) {
        t.kind = Token::Kind::Text;
        t.text = raw;
        return t;
    }
    long long index = 0;
    if (raw.size() > 1 && raw.front() == '$') {
        if (!parseInteger(raw.substr(1), index)) {
            throw Malformed("bad pointer");
        }
        t.kind = Token::Kind::Pointer;
        t.number = static_cast<double>(index);
        return t;
    }
    if (raw == "{") {
        t.kind = Token::Kind::SubStart;
        return t;
    }
    if (raw == "}") {
        t.kind = Token::Kind::SubEnd;
        return t;
    }
    if (parseNumber(raw, t.number)) {
        t.kind = Token::Kind::Number;
        return t;
    }
    t.kind = Token::Kind::Word;
    t.text = raw;
    return t;
}

}  // namespace

void decodeSat(const std::vector<std::pair<int, std::string>>& groups, std::string& text) {
    std::size_t total = 1;
    for (const auto& [code, value] : groups) {
        total += value.size() + 1;
    }
    // Mapped text starts with a letter where the version's digits stand; text
    // that starts with a digit is stored as it is.
    bool mapped = true;
    for (const auto& [code, value] : groups) {
        if (code != 1) {
            continue;
        }
        const std::size_t first = value.find_first_not_of(' ');
        mapped = !(first != std::string::npos && value[first] >= '0' && value[first] <= '9');
        break;
    }
    // Written through a pointer into room made first: a call per character
    // was most of the cost of boxing a small body.
    text.resize(total);
    char* out = text.data();
    bool started = false;
    for (const auto& [code, value] : groups) {
        if (code == 1) {
            if (started) {
                *out++ = '\n';
            }
            started = true;
        } else if (code != 3 || !started) {
            continue;
        }
        const char* in = value.data();
        const char* const end = in + value.size();
        for (; in != end; ++in) {
            char c = *in;
            if (c == '\r' || c == '\n') {
                continue;  // a line end left on a value is no part of the stored text
            }
            if (!mapped) {
                *out++ = c;
                continue;
            }
            if (c == '^' && in + 1 != end && in[1] == ' ') {
                ++in;  // "^ " is the escaped caret itself
            }
            if (c != ' ') {
                c = static_cast<char>(0x9F - static_cast<unsigned char>(c));
            }
            *out++ = c;
        }
    }
    if (started) {
        *out++ = '\n';
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
}

void tokenizeSatFields(std::string_view text, std::vector<Token>& out) {
    std::size_t pos = 0;
    std::string_view raw;
    bool isText = false;
    while (nextToken(text, pos, raw, isText)) {
        out.push_back(classify(raw, isText));
    }
}

void readSat(std::string_view all, RecordSet& set) {
    set.clear();
    {
        std::size_t pos = 0;
        std::string_view raw;
        bool isText = false;
        long long version = 0;
        const std::string_view first = all.substr(0, all.find('\n'));
        if (!nextToken(first, pos, raw, isText) || isText || !parseInteger(raw, version) ||
            version <= 0 || version > 1000000) {
            throw Malformed("bad SAT header");
        }
        set.version = static_cast<int>(version);
    }
    std::size_t start = 0;
    if (set.version >= 200) {
        // From version 200 on the header has a product line and a units line.
        for (int i = 0; i < 3; ++i) {
            const std::size_t end = all.find('\n', start);
            if (end == std::string_view::npos) {
                throw Malformed("truncated SAT header");
            }
            start = end + 1;
        }
    } else {
        // Before, it is the version and up to three more counts, and the
        // records may follow on the same line.
        std::string_view raw;
        bool isText = false;
        long long count = 0;
        nextToken(all, start, raw, isText);
        for (int i = 0; i < 3; ++i) {
            std::size_t pos = start;
            if (!nextToken(all, pos, raw, isText) || isText || raw.front() == '-' ||
                !parseInteger(raw, count)) {
                break;
            }
            start = pos;
        }
    }
    const std::string_view text = all.substr(start);

    std::size_t pos = 0;
    std::string_view raw;
    bool isText = false;
    while (nextToken(text, pos, raw, isText)) {
        if (!isText && raw.starts_with("End-of-")) {
            break;
        }
        long long explicitIndex = -1;
        if (!isText && raw.size() > 1 && raw.front() == '-' &&
            parseInteger(raw.substr(1), explicitIndex)) {
            // Some writers number their records "-N name ...".
            if (explicitIndex < 0 ||
                static_cast<std::size_t>(explicitIndex) != set.records.size() ||
                !nextToken(text, pos, raw, isText)) {
                throw Malformed("bad record number");
            }
        }
        if (isText || raw == "#") {
            throw Malformed("record " + std::to_string(set.records.size()) + ": no name");
        }
        const std::string_view name = raw;
        Record record;
        record.type = recordTypeOf(name);
        record.first = static_cast<std::uint32_t>(set.tokens.size());
        bool closed = false;
        while (nextToken(text, pos, raw, isText)) {
            if (!isText && raw == "#") {
                closed = true;
                break;
            }
            set.tokens.push_back(classify(raw, isText));
        }
        if (!closed) {
            throw Malformed("record " + std::to_string(set.records.size()) + ": " +
                            std::string(name.substr(0, 40)) +
                            ": the data ends before the record's \"#\"");
        }
        record.count = static_cast<std::uint32_t>(set.tokens.size() - record.first);
        set.records.push_back(record);
    }
}

}  // namespace acis
