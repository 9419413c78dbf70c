/*
 * Turns parts-list CSV text into Part values, rejecting bad input with a CsvError that carries the
 * line it was found on. The text first loses a leading three-byte prefix, then must pass a UTF-8
 * check before records() splits it into fields. The first record is the header: its names are
 * matched to the Column enum without regard to case, and every later record is read through that
 * mapping. Each row's numbers, quantity, grain flag and edge band names are checked in turn.
 * readCsvRecords gives the same split records without the header rules, and readPartsCsvFile loads
 * a file and hands its bytes to readPartsCsv.
 */
#include "PartsCsv.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace cutlist {

namespace {

// The order here is relied on: kColumnNames is indexed by it, kRequiredColumns counts the leading
// entries up to kLabel, and the edge columns are reached as kL1 + edge.
enum Column {
    kLength,
    kWidth,
    kQty,
    kLabel,
    kMaterial,
    kThickness,
    kGrain,
    kL1,
    kL2,
    kW1,
    kW2,
    kColumnCount
};

constexpr std::array<const char*, kColumnCount> kColumnNames = {
    "Length", "Width", "Qty", "Label", "Material", "Thickness", "Grain", "L1", "L2", "W1", "W2"};
// Length, Width, Qty and Label are required because they come first in the enum; moving an entry
// past kLabel changes which columns a header must have.
constexpr int kRequiredColumns = kLabel + 1;
// The finest size a part may have: sizes are laid out and printed to a tenth
// of a millimetre, and a smaller one would vanish from the plan.
constexpr double kSmallestSize = 0.1;
constexpr const char* kSmallestSizeText = "0.1";
// The most copies of one row; more would overflow the packer's counts.
constexpr int kMaxQuantity = 1000000;

// Each char is cast to unsigned char before std::tolower, since passing a negative char value to
// it is undefined.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Only spaces and tabs count; a field of nothing else comes back empty.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// The line of the first byte that is not UTF-8, or 0 when all is well.
int firstBadUtf8Line(std::string_view text) {
    // Lines are counted by '\n' alone, so a bare '\r' does not advance the count.
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        unsigned int code = 0;
        if (c < 0x80) {
            if (c == '\n') {
                ++line;
            }
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return line;
        }
        // The sequence needs bytes i through i + extra; a lead byte too near the end to have them
        // is reported as bad.
        if (i + extra >= text.size()) {
            return line;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) {
                return line;
            }
            code = (code << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points past the last one.
        static constexpr unsigned int kLeast[] = {0, 0x80, 0x800, 0x10000};
        // A minimum per length rejects overlong forms: the two bytes C0 80 decode to 0, which is
        // below 0x80, so they are refused.
        if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return line;
        }
        i += extra + 1;
    }
    return 0;
}

// Splits the text into records of fields. A quoted field may hold commas,
// doubled quotes and line breaks; each record keeps the line it starts on.
struct Record {
    int line = 0;
    std::vector<std::string> fields;
};

std::vector<Record> records(std::string_view text) {
    std::vector<Record> out;
    int line = 1;
    std::size_t i = 0;
    // One pass of this loop reads one record; line advances on breaks inside quotes too, so the
    // next record still starts on the right line.
    while (i < text.size()) {
        Record record;
        record.line = line;
        std::string field;
        bool quoted = false;
        bool wasQuoted = false;
        bool endOfRecord = false;
        while (i < text.size() && !endOfRecord) {
            const char c = text[i++];
            if (quoted) {
                if (c == '"') {
                    if (i < text.size() && text[i] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        quoted = false;
                    }
                } else {
                    if (c == '\n') {
                        ++line;
                    }
                    field += c;
                }
            } else if (c == '"' && trimmed(field).empty() && !wasQuoted) {
                quoted = true;
                wasQuoted = true;
                field.clear();
            } else if (c == ',') {
                // Quoted fields keep their spaces; unquoted ones are trimmed.
                record.fields.push_back(wasQuoted ? field : trimmed(field));
                field.clear();
                wasQuoted = false;
            } else if (c == '\n' || c == '\r') {
                // A "\r\n" pair ends the record once and counts as one line.
                if (c == '\r' && i < text.size() && text[i] == '\n') {
                    ++i;
                }
                ++line;
                endOfRecord = true;
            } else {
                field += c;
            }
        }
        if (quoted) {
            throw CsvError(record.line, "A quoted field is not closed.");
        }
        record.fields.push_back(wasQuoted ? field : trimmed(field));
        // A line that is empty or only blanks gives one empty unquoted field and is dropped, while
        // a line holding just "" is kept as a record.
        const bool blank = record.fields.size() == 1 && record.fields[0].empty() && !wasQuoted;
        if (!blank) {
            out.push_back(std::move(record));
        }
    }
    return out;
}

double parseNumber(const std::string& text, int row, const char* column) {
    const std::string where = std::string(column) + " on row " + std::to_string(row);
    if (text.empty()) {
        throw CsvError(row, where + " is empty.");
    }
    // errno is cleared first so that ERANGE read afterwards comes from this strtod, which sets it
    // on overflow and on underflow such as "1e-400".
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod also takes hexadecimal, "inf" and "nan"; a size is none of them.
    const bool plain = text.find_first_not_of("0123456789.+-eE") == std::string::npos;
    // The end check catches trailing text, so "12mm" is refused even though strtod reads 12 from
    // it.
    if (!plain || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) {
        throw CsvError(row, where + " is not a number: \"" + text + "\".");
    }
    return value;
}

}  // namespace

CsvError::CsvError(int row, const std::string& message) : std::runtime_error(message), mRow(row) {}

std::vector<Part> readPartsCsv(std::string_view text, const std::vector<Band>& bands) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    // The UTF-8 check runs on the text after the prefix is removed, so the line it reports matches
    // the lines records() counts.
    if (const int line = firstBadUtf8Line(text)) {
        throw CsvError(line, "Row " + std::to_string(line) + " is not UTF-8 text.");
    }
    const std::vector<Record> rows = records(text);
    // A file of only blank lines also ends here, since records() drops them all.
    if (rows.empty()) {
        throw CsvError(0, "The parts file is empty.");
    }

    // Maps each column to its field position in every record, or -1 when the header lacks it.
    std::array<int, kColumnCount> where;
    where.fill(-1);
    const Record& header = rows.front();
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const std::string name = lower(header.fields[i]);
        int column = -1;
        // Every name is compared, so each header field is looked up against all columns, and any
        // unknown name stops the read.
        for (int c = 0; c < kColumnCount; ++c) {
            if (name == lower(kColumnNames[static_cast<std::size_t>(c)])) {
                column = c;
            }
        }
        if (column < 0) {
            throw CsvError(header.line,
                           "Unknown column \"" + header.fields[i] + "\" in the header.");
        }
        if (where[static_cast<std::size_t>(column)] >= 0) {
            throw CsvError(header.line, "The column " + std::string(kColumnNames[column]) +
                                            " appears twice in the header.");
        }
        where[static_cast<std::size_t>(column)] = static_cast<int>(i);
    }
    for (int c = 0; c < kRequiredColumns; ++c) {
        if (where[static_cast<std::size_t>(c)] < 0) {
            throw CsvError(header.line, "The header has no column " +
                                            std::string(kColumnNames[static_cast<std::size_t>(c)]) +
                                            ".");
        }
    }

    std::vector<Part> parts;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const Record& record = rows[r];
        const int row = record.line;
        // Fewer fields than the header is allowed: the missing trailing columns read as absent
        // through the field lambda.
        if (record.fields.size() > header.fields.size()) {
            throw CsvError(row, "Row " + std::to_string(row) + " has more fields than the header.");
        }
        auto field = [&](Column c) -> std::optional<std::string> {
            const int i = where[static_cast<std::size_t>(c)];
            // A column absent from the header and one missing from a short row both give nullopt,
            // which the required-column check below turns into an error.
            if (i < 0 || static_cast<std::size_t>(i) >= record.fields.size()) {
                return std::nullopt;
            }
            return record.fields[static_cast<std::size_t>(i)];
        };
        for (int c = 0; c < kRequiredColumns; ++c) {
            if (!field(static_cast<Column>(c))) {
                throw CsvError(row, "Row " + std::to_string(row) + " has no " +
                                        kColumnNames[static_cast<std::size_t>(c)] + ".");
            }
        }
        Part part;
        part.length = parseNumber(*field(kLength), row, "Length");
        part.width = parseNumber(*field(kWidth), row, "Width");
        // Sizes in (0, 0.1) fail with the rounding message; for example 0.05 is more than 0 but
        // less than kSmallestSize.
        const auto checkSize = [row](double value, const std::string& text, const char* name) {
            const std::string where = std::string(name) + " on row " + std::to_string(row);
            if (value <= 0) {
                throw CsvError(row, where + " must be more than 0.");
            }
            if (value < kSmallestSize) {
                throw CsvError(row, where + " is " + text + " mm, which rounds to nothing: give " +
                                        "at least " + kSmallestSizeText + " mm.");
            }
        };
        checkSize(part.length, *field(kLength), "Length");
        checkSize(part.width, *field(kWidth), "Width");
        const double qty = parseNumber(*field(kQty), row, "Qty");
        // The quantity is parsed as a double, so "2.5" fails the floor test while "1e3" passes as
        // 1000; the cap keeps the cast to int in range.
        if (qty < 0 || qty != std::floor(qty) || qty > kMaxQuantity) {
            throw CsvError(row, "Qty on row " + std::to_string(row) +
                                    " must be a whole number from 0 to " +
                                    std::to_string(kMaxQuantity) + ", not " + *field(kQty) + ".");
        }
        part.quantity = static_cast<int>(qty);
        part.label = *field(kLabel);
        part.material = field(kMaterial).value_or("");
        // An empty or absent Thickness leaves part.thickness as Part sets it.
        if (const auto thickness = field(kThickness); thickness && !thickness->empty()) {
            part.thickness = parseNumber(*thickness, row, "Thickness");
            if (part.thickness < 0) {
                throw CsvError(
                    row, "Thickness on row " + std::to_string(row) + " must not be negative.");
            }
        }
        if (const auto grain = field(kGrain); grain && !grain->empty()) {
            // Only the exact texts "0" and "1" are taken; an empty or absent Grain leaves
            // part.grain as Part sets it.
            if (*grain != "0" && *grain != "1") {
                throw CsvError(row, "Grain on row " + std::to_string(row) +
                                        " must be 0 or 1, not \"" + *grain + "\".");
            }
            part.grain = *grain == "1";
        }
        // Edge columns run from kL1 in enum order, one for each edge; an empty name means no band,
        // and any other must equal a defined band's name exactly, including case.
        for (int edge = 0; edge < edgeCount; ++edge) {
            const auto column = static_cast<Column>(kL1 + edge);
            std::string name = field(column).value_or("");
            if (!name.empty() && std::none_of(bands.begin(), bands.end(), [&](const Band& band) {
                    return band.name == name;
                })) {
                throw CsvError(row, std::string(kColumnNames[static_cast<std::size_t>(column)]) +
                                        " on row " + std::to_string(row) + " names the band \"" +
                                        name + "\", which is not defined (--band NAME=THICKNESS).");
            }
            part.edges[static_cast<std::size_t>(edge)] = std::move(name);
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

std::vector<CsvRecord> readCsvRecords(std::string_view text) {
    // The same prefix removal and UTF-8 check as readPartsCsv; no header is read and blank lines
    // are already gone.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    if (const int line = firstBadUtf8Line(text)) {
        throw CsvError(line, "Row " + std::to_string(line) + " is not UTF-8 text.");
    }
    std::vector<CsvRecord> out;
    for (Record& record : records(text)) {
        out.push_back({record.line, std::move(record.fields)});
    }
    return out;
}

std::vector<Part> readPartsCsvFile(const std::string& path, const std::vector<Band>& bands) {
    // Binary mode hands "\r\n" through unchanged, so records() deals with the line ends itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw CsvError(0, "Cannot read the parts file " + path + ": " + std::strerror(errno) + ".");
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Only bad() is checked after the copy, and that failure comes without an errno message.
    if (in.bad()) {
        throw CsvError(0, "Cannot read the parts file " + path + ".");
    }
    return readPartsCsv(text.str(), bands);
}

}  // namespace cutlist
