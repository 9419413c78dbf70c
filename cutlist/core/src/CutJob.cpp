/*
 * Tells whether any part of a job names banding on at least one edge; a job with no parts gives
 * false.
 */
#include "CutJob.h"

#include <algorithm>

namespace cutlist {

bool CutJob::banded() const {
    return std::any_of(parts.begin(), parts.end(), [](const Part& part) {
        return std::any_of(part.edges.begin(), part.edges.end(),
                           [](const std::string& edge) { return !edge.empty(); });
    });
}

}  // namespace cutlist
