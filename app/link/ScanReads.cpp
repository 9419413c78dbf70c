/*
 * Builds the list of reads a scan asks of each entity and decodes the answers. The positions in
 * scanReads must follow the ScanRead enum, which the decoders use as indices. entityBox and
 * keptByFilter turn a box answer into two corners, keeping the world box as a fallback when the
 * host lacks part boxes. The extended-data helpers read grain and edge marks and treat a host
 * error as no mark.
 */
#include "ScanReads.h"

#include "CadBusContract.h"
#include "Edges.h"
#include "Grain.h"

namespace {

namespace members = cadbus::members;

QString member(const char* name) {
    return QString::fromLatin1(name);
}

// A corner must hold exactly three numbers.
std::optional<std::array<double, 3>> corner(const QVariant& value) {
    const auto numbers = value.value<QList<double>>();
    if (numbers.size() != 3) {
        return std::nullopt;
    }
    return std::array<double, 3>{numbers[0], numbers[1], numbers[2]};
}

// The two corners of a box answer: the world box's, or the origin and the
// sizes of the part box.
std::optional<BoxCorners> cornersOf(const QVariantList& box, bool partBox) {
    // Of a part box only the third element, the sizes, is used, with the origin as the lower
    // corner; a world box must hold exactly two corners.
    if (partBox) {
        const auto size = box.size() == 3 ? corner(box[2]) : std::nullopt;
        return size ? std::optional(BoxCorners{{0, 0, 0}, *size}) : std::nullopt;
    }
    const auto lower = box.size() == 2 ? corner(box[0]) : std::nullopt;
    const auto upper = box.size() == 2 ? corner(box[1]) : std::nullopt;
    return lower && upper ? std::optional(BoxCorners{*lower, *upper}) : std::nullopt;
}

}  // namespace

// The layer is read twice, once for the filter and once for the row. "tip" and "name" are the
// applications whose extended data supplies the row's type and caption.
std::vector<automation::Read> scanReads(bool partBoxes) {
    const QString layer = member(members::kLayer);
    const QString extendedData = member(members::kGetXData);
    return {
        {member(partBoxes ? members::kGetPartBox : members::kGetBoundingBox)},
        {layer},
        {layer},
        {member(members::kHandle)},
        {extendedData, {QStringLiteral("tip")}},
        {extendedData, {QStringLiteral("name")}},
        {extendedData, {kGrainApplication}},
        {extendedData, {kEdgesApplication}},
    };
}

std::optional<BoxCorners> entityBox(automation::ItemReads& entity, bool& partBoxes) {
    // The member actually asked decides how the answer is decoded. After an UnknownMethod the
    // world box is asked and decoded once more; that second try asks no part box, so the recursion
    // stops. Any other error, or an answer of the wrong shape, gives nothing.
    const bool askedPartBox = entity.read(kBox).member == QLatin1String(members::kGetPartBox);
    try {
        return cornersOf(entity.answer(kBox).values(), askedPartBox);
    } catch (const automation::Error& e) {
        // Whoever answers for an older host, the error's last part names it.
        if (askedPartBox && e.name().endsWith(QLatin1String(".UnknownMethod"))) {
            partBoxes = false;
            entity.ask(kBox, {member(members::kGetBoundingBox)});
            return entityBox(entity, partBoxes);
        }
    }
    return std::nullopt;
}

bool keptByFilter(const automation::ItemReads& entity, const ThicknessBounds& bounds) {
    try {
        // Decodes the same way as entityBox but asks nothing again. The layer "obl" is rejected,
        // and partSize must accept the box within bounds.
        const bool partBox = entity.read(kBox).member == QLatin1String(members::kGetPartBox);
        const std::optional<BoxCorners> box = cornersOf(entity.answer(kBox).values(), partBox);
        return box && entity.answer(kLayerForFilter).value().toString() != QLatin1String("obl") &&
               partSize(box->lower, box->upper, bounds).has_value();
    } catch (const automation::Error&) {
        return false;
    }
}

// values[1] is the list of texts. The second of them is returned, since the one before it is
// skipped.
std::optional<QString> extendedText(const automation::PendingResult& answer) {
    const QVariantList values = answer.values();
    if (values.size() < 2) {
        return std::nullopt;
    }
    const QVariantList texts = values[1].toList();
    if (texts.size() < 2) {
        return std::nullopt;
    }
    return texts[1].toString();
}

std::optional<bool> grainMark(const automation::PendingResult& answer) {
    try {
        if (const auto text = extendedText(answer)) {
            // Only kGrainMarked means marked; any other text reads as not marked.
            return *text == kGrainMarked;
        }
    } catch (const automation::Error&) {
    }
    return std::nullopt;
}

std::optional<PartEdges> edgesMark(const automation::PendingResult& answer) {
    try {
        const QVariantList values = answer.values();
        if (values.size() < 2) {
            return std::nullopt;
        }
        // The application's name, then the four names; missing ones are none.
        const QVariantList texts = values[1].toList();
        // Edge i takes text i+1. value() gives an empty string for a text that is missing, so a
        // list with the application and two names leaves the later edges empty.
        if (texts.isEmpty()) {
            return std::nullopt;
        }
        PartEdges edges;
        for (std::size_t i = 0; i < kEdgeCount; ++i) {
            edges[i] = texts.value(static_cast<qsizetype>(i) + 1).toString();
        }
        return edges;
    } catch (const automation::Error&) {
    }
    return std::nullopt;
}
