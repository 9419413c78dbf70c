/*
 * Reads the outlines of parts drawn flat from the host in batches and turns them into a status
 * line. readFlatOutlines calls the member named by kReadOutlines repeatedly, passing the index of
 * the first part not yet read. decodeBatch appends each reply's parts to one shared FlatOutlines.
 * Any reply whose shape breaks the contract goes through malformed, so a caller that catches
 * automation::Error sees it as a host failure. flatScanReport then words the part count and the
 * open chains for the user.
 */
#include "FlatScan.h"

#include <algorithm>
#include <cmath>

#include "CadBusContract.h"
#include "ColumnBytes.h"

namespace {

namespace members = cadbus::members;
namespace packed = cadbus::columns;

// Raises the contract's failure error, with a message naming the outline member and what it sent,
// so a bad reply and a failed call reach callers the same way.
[[noreturn]] void malformed(const QString& what) {
    throw automation::Error(
        QString::fromLatin1(cadbus::errors::kFailed),
        QStringLiteral("%1 answered %2").arg(QLatin1String(members::kReadOutlines), what));
}

template <packed::Packed T>
std::vector<T> unpacked(const QByteArray& bytes) {
    // A negative count from countOf marks a byte length it rejects. Otherwise the loop reads one
    // value per sizeof(T) bytes, in order: 24 bytes of doubles give three values.
    if (packed::countOf<T>(bytes.size()) < 0) {
        malformed(QStringLiteral("%1 bytes of packed numbers").arg(bytes.size()));
    }
    std::vector<T> values;
    values.reserve(static_cast<std::size_t>(packed::countOf<T>(bytes.size())));
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(sizeof(T))) {
        values.push_back(packed::read<T>(bytes.constData() + at));
    }
    return values;
}

// Decodes one batch into `out`; the number of parts it held.
int decodeBatch(const QVariantList& a, const FlatQuery& query, FlatOutlines& out) {
    // The reply holds: 0 the total, 1 the open chains, 2 the largest gap, 3 its position, 4 the
    // packed numbers, 5 the packed counts, 6 the handles separated by blanks, 7 the layers, and 8
    // the extended-data entries.
    if (a.size() != 9) {
        malformed(QStringLiteral("%1 values").arg(a.size()));
    }
    // Each batch overwrites these three, so the last reply's figures stand.
    out.openChains = a[1].toInt();
    out.largestGap = a[2].toDouble();
    const auto gapAt = a[3].value<QList<double>>();
    // At most three coordinates are copied; a shorter list leaves the rest as they were, zero at
    // first.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, gapAt.size()); ++i) {
        out.gapAt[static_cast<std::size_t>(i)] = gapAt[i];
    }
    const std::vector<double> numbers = unpacked<double>(a[4].toByteArray());
    const std::vector<std::int32_t> counts = unpacked<std::int32_t>(a[5].toByteArray());
    const QStringList handles = a[6].toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList layers = a[7].toStringList();
    // batch is the number of parts in this reply: the counts must form whole groups of
    // kOutlineCounts, with kOutlineNumbers numbers for each group.
    const std::size_t batch = counts.size() / members::kOutlineCounts;
    if (counts.size() % members::kOutlineCounts != 0 ||
        numbers.size() != batch * members::kOutlineNumbers) {
        malformed(
            QStringLiteral("%1 numbers for %2 counts").arg(numbers.size()).arg(counts.size()));
    }
    // This batch's part indices are relative to its first part; first maps them onto out.parts for
    // the extended data below.
    const std::size_t first = out.parts.size();
    // at walks the handle list. Each part takes c[1] outline handles, then c[2] cut-out handles:
    // with c[1]=3 and c[2]=1 from at=0, handles 0–2 are its outline, 3 its cut-out, and the next
    // part starts at 4.
    qsizetype at = 0;
    for (std::size_t k = 0; k < batch; ++k) {
        const std::int32_t* c = &counts[k * members::kOutlineCounts];
        // A part needs at least one outline handle (its own entity), a cut-out count of zero or
        // more, handles that lie inside the list, and a layer index into layers.
        if (c[1] < 1 || c[2] < 0 || at + c[1] + c[2] > handles.size() || c[3] < 0 ||
            c[3] >= layers.size()) {
            malformed(QStringLiteral("part %1 without its handles or layer").arg(first + k));
        }
        FlatOutline part;
        part.x = numbers[k * members::kOutlineNumbers];
        part.y = numbers[k * members::kOutlineNumbers + 1];
        part.cutOuts = c[0];
        part.handles = handles.mid(at, c[1]);
        part.cutOutHandles = handles.mid(at + c[1], c[2]);
        part.layer = layers[c[3]];
        at += c[1] + c[2];
        out.parts.push_back(std::move(part));
    }
    // Each entry is [part in batch, index into query.applications, codes, values], stored under
    // the application's name. value() yields 0 for a short entry, which the size test then
    // rejects.
    for (const QVariant& entry : a[8].toList()) {
        const QVariantList x = entry.toList();
        const int part = x.value(0).toInt();
        const int application = x.value(1).toInt();
        if (x.size() != 4 || part < 0 || static_cast<std::size_t>(part) >= batch ||
            application < 0 || application >= query.applications.size()) {
            malformed(QStringLiteral("extended data for no part"));
        }
        out.parts[first + static_cast<std::size_t>(part)].xdata[query.applications[application]] =
            QVariantList{QVariant::fromValue(x[2].value<QList<qint16>>()), x[3].toList()};
    }
    return static_cast<int>(batch);
}

}  // namespace

FlatOutlines readFlatOutlines(const automation::Object& modelSpace, const FlatQuery& query) {
    FlatOutlines outlines;
    const QString member = QLatin1String(members::kReadOutlines);
    // total starts at 1 so that the first call happens; each reply then sets the real total. For
    // total 250 answered 100, 100, 50, first goes 0, 100, 200, 250 and the loop stops. An empty
    // drawing answers 0 and ends after one call.
    int total = 1;
    for (int first = 0; first < total;) {
        const QVariantList reply =
            modelSpace.callValues(member, {members::kOutlineGap, query.layers, query.leftOut,
                                           query.axes, query.applications, first});
        total = reply.value(0).toInt();
        const int batch = decodeBatch(reply, query, outlines);
        // A reply with no parts while parts remain would never advance first, so it throws instead
        // of looping.
        if (batch == 0 && first < total) {
            malformed(QStringLiteral("no parts from %1 of %2").arg(first).arg(total));
        }
        first += batch;
    }
    return outlines;
}

// Uses the singular for one part, and adds the open-outline clause only when chains were left out.
// The gap is shown to three significant digits, and the position as rounded x and y: 4 parts, 2
// chains, gap 0.456 at (120.4, 80.6) give "4 parts; 2 open outlines left out (largest gap 0.456 mm
// near 120, 81)".
QString flatScanReport(int parts, const FlatOutlines& outlines) {
    QString text = parts == 1 ? QStringLiteral("1 part") : QStringLiteral("%1 parts").arg(parts);
    if (outlines.openChains > 0) {
        text += QStringLiteral("; %1 left out (largest gap %2 mm near %3, %4)")
                    .arg(outlines.openChains == 1
                             ? QStringLiteral("1 open outline")
                             : QStringLiteral("%1 open outlines").arg(outlines.openChains))
                    .arg(outlines.largestGap, 0, 'g', 3)
                    .arg(std::round(outlines.gapAt[0]))
                    .arg(std::round(outlines.gapAt[1]));
    }
    return text;
}
