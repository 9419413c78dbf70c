#include "AcisBox.h"

#include <new>

#include "BodyExtents.h"
#include "SabReader.h"
#include "SatReader.h"

namespace acis {

namespace {

// Reused between calls so that reading many bodies does not allocate for each.
thread_local std::string satText;
thread_local RecordSet records;

// Gives back memory after an unusually large body.
void trim() {
    constexpr std::size_t keep = 1 << 20;
    if (satText.capacity() > keep) {
        std::string().swap(satText);
    }
    if (records.tokens.capacity() * sizeof(Token) > keep) {
        RecordSet().tokens.swap(records.tokens);
        records.records.shrink_to_fit();
    }
}

// Reads the records and boxes their bodies; data that cannot be read gives
// nothing, and problem (when given) says why. The scratch buffers are trimmed
// on every path.
template <typename Read>
std::optional<Box> boxOfRecords(Read read, EdgeVisitor* edges = nullptr,
                                std::string* problem = nullptr) {
    try {
        read();
        auto box = bodiesBox(records, edges);
        trim();
        if (!box && problem) {
            *problem = "the bodies hold no geometry";
        }
        return box;
    } catch (const Malformed& e) {
        if (problem) {
            *problem = e.what();
        }
    } catch (const std::bad_alloc&) {
        if (problem) {
            *problem = "the bodies are too large to read";
        }
    }
    trim();
    return std::nullopt;
}

}  // namespace

std::optional<Box> satBox(const std::vector<std::pair<int, std::string>>& groups) {
    return boxOfRecords([&] {
        decodeSat(groups, satText);
        readSat(satText, records);
    });
}

std::optional<Box> sabBox(std::span<const unsigned char> data) {
    return boxOfRecords([&] { readSab(data, records); });
}

std::optional<Box> satEdges(const std::vector<std::pair<int, std::string>>& groups,
                            EdgeVisitor& edges) {
    return boxOfRecords(
        [&] {
            decodeSat(groups, satText);
            readSat(satText, records);
        },
        &edges);
}

std::optional<Box> sabEdges(std::span<const unsigned char> data, EdgeVisitor& edges) {
    return boxOfRecords([&] { readSab(data, records); }, &edges);
}

std::string satProblem(const std::vector<std::pair<int, std::string>>& groups) {
    std::string problem;
    (void)boxOfRecords(
        [&] {
            decodeSat(groups, satText);
            readSat(satText, records);
        },
        nullptr, &problem);
    return problem;
}

std::string sabProblem(std::span<const unsigned char> data) {
    std::string problem;
    (void)boxOfRecords([&] { readSab(data, records); }, nullptr, &problem);
    return problem;
}

}  // namespace acis
