/*
 * Writes a job's parts as CSV text, one row per part with a positive quantity. Each row gives the
 * finish size, the cut size that cutSize derives from the job's settings, the quantity, material,
 * thickness, a 1/0 grain flag and one column per edge entry. Text fields pass through csvField,
 * which quotes them only where needed.
 */
#include "CutListCsv.h"

#include "Banding.h"

#include <cmath>
#include <sstream>

namespace cutlist {

namespace {

std::string mm(double v) {
    std::ostringstream out;
    // Rounds to hundredths before printing, so 600.456 prints as 600.46; the stream still prints
    // at most six significant digits.
    out << std::round(v * 100) / 100;
    return out.str();
}

}  // namespace

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        // Inside quotes a quote is doubled, so a"b becomes "a""b".
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

std::string cutListCsv(const CutJob& job) {
    std::string out =
        "Label,Finish length,Finish width,Cut length,Cut width,Qty,Material,Thickness,Grain,"
        "L1,L2,W1,W2\n";
    for (const Part& part : job.parts) {
        if (part.quantity <= 0) {
            continue;
        }
        const CutSize cut = cutSize(part, job.settings);
        out += csvField(part.label) + ',' + mm(part.length) + ',' + mm(part.width) + ',' +
               mm(cut.length) + ',' + mm(cut.width) + ',' + std::to_string(part.quantity) + ',' +
               csvField(part.material) + ',' + mm(part.thickness) + ',' + (part.grain ? "1" : "0");
        for (const std::string& edge : part.edges) {
            out += ',' + csvField(edge);
        }
        out += '\n';
    }
    return out;
}

}  // namespace cutlist
