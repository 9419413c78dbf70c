#include "ParsedBodies.h"

#include <new>

#include "BodyExtents.h"
#include "SabReader.h"
#include "SatReader.h"

namespace acis {

std::unique_ptr<ParsedBodies> ParsedBodies::fromSat(
    const std::vector<std::pair<int, std::string>>& groups) {
    try {
        std::unique_ptr<ParsedBodies> parsed(new ParsedBodies);
        decodeSat(groups, parsed->mText);
        readSat(parsed->mText, parsed->mRecords);
        return parsed;
    } catch (const Malformed&) {
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

std::unique_ptr<ParsedBodies> ParsedBodies::fromSab(std::span<const unsigned char> data) {
    try {
        std::unique_ptr<ParsedBodies> parsed(new ParsedBodies);
        parsed->mBytes.assign(data.begin(), data.end());
        readSab(parsed->mBytes, parsed->mRecords);
        return parsed;
    } catch (const Malformed&) {
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

std::optional<Box> ParsedBodies::boxIn(const Transform& outer) const {
    try {
        return bodiesBox(mRecords, outer);
    } catch (const Malformed&) {
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
}

std::vector<Frame> ParsedBodies::frames(std::size_t limit) const {
    try {
        return bodyFrames(mRecords, limit);
    } catch (const Malformed&) {
    } catch (const std::bad_alloc&) {
    }
    return {};
}

}  // namespace acis
