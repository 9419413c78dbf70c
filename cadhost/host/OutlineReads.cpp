// ReadOutlines: the parts drawn flat, in batches (see CadBusContract.h).
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QHash>
#include <cmath>

#include "BusError.h"
#include "CadBusContract.h"
#include "ColumnBytes.h"
#include "Document.h"
#include "EntityValues.h"
#include "MethodHandlers.h"

namespace cadhost {

namespace {

namespace members = cadbus::members;
namespace packed = cadbus::columns;

// The XDATA of one application on a part's own entity.
struct PartXData {
    int part = 0;
    int application = 0;
    QList<short> codes;
    QVariantList values;
};

QDBusArgument& operator<<(QDBusArgument& out, const PartXData& x) {
    out.beginStructure();
    out << x.part << x.application << x.codes << x.values;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PartXData& x) {
    in.beginStructure();
    in >> x.part >> x.application >> x.codes >> x.values;
    in.endStructure();
    return in;
}

void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<PartXData>();
        qDBusRegisterMetaType<QList<PartXData>>();
        return true;
    }();
    (void)registered;
}

[[noreturn]] void invalid(const QString& message) {
    throw BusError(errors::kInvalidArgument,
                   QStringLiteral("%1: %2").arg(QLatin1String(members::kReadOutlines), message));
}

cad::OutlineOptions optionsOf(const MethodCall& call) {
    cad::OutlineOptions options;
    options.gap = call.argument(0).toDouble();
    if (!std::isfinite(options.gap) || options.gap < 0) {
        invalid(QStringLiteral("the gap %1 is not a distance of 0 or more").arg(options.gap));
    }
    options.layers = call.argument(1).toStringList();
    options.leftOut = call.argument(2).toStringList();
    options.axes = call.argument(3).toBool();
    return options;
}

}  // namespace

QVariantList modelSpaceReadOutlines(const MethodCall& call) {
    registerTypes();
    const cad::OutlineOptions options = optionsOf(call);
    const QStringList applications = call.argument(4).toStringList();
    const int first = call.argument(5).toInt();

    cad::Drawing& drawing = call.document->drawing();
    const cad::OutlineScan& scan = drawing.outlines(options);
    const auto total = static_cast<int>(scan.parts.size());
    if (first < 0 || first > total) {
        invalid(QStringLiteral("the first part %1 is not one of 0 to %2").arg(first).arg(total));
    }
    const int end = std::min(total, first + members::kMaxReadItems);

    QByteArray numbers, counts;
    QString handles;
    QStringList layers;
    QHash<QString, int> layerAt;
    QList<PartXData> xdata;
    for (int k = first; k < end; ++k) {
        const cad::FlatPart& part = scan.parts[static_cast<std::size_t>(k)];
        for (const double v :
             {part.x, part.y, part.normal.x, part.normal.y, part.normal.z, part.offset}) {
            packed::append(numbers, v);
        }
        auto layer = layerAt.constFind(part.layer);
        if (layer == layerAt.cend()) {
            layer = layerAt.insert(part.layer, static_cast<int>(layers.size()));
            layers.append(part.layer);
        }
        for (const std::size_t v : {static_cast<std::size_t>(part.cutOuts), part.handles.size(),
                                    part.cutOutHandles.size(), static_cast<std::size_t>(*layer)}) {
            packed::append(counts, static_cast<std::int32_t>(v));
        }
        for (const auto* list : {&part.handles, &part.cutOutHandles}) {
            for (const QString& h : *list) {
                if (!handles.isEmpty()) {
                    handles.append(QLatin1Char(' '));
                }
                handles.append(h);
            }
        }
        const cad::Entity* own = drawing.entity(part.handles.front());
        for (int a = 0; own && a < applications.size(); ++a) {
            const std::vector<cad::XDataItem> items = own->xdata(applications[a]);
            if (items.empty()) {
                continue;
            }
            const QVariantList reply = xdataReply(applications[a], items);
            xdata.append(
                {k - first, a, reply.value(0).value<QList<short>>(), reply.value(1).toList()});
        }
    }
    const QList<double> gapAt{scan.gapAt.x, scan.gapAt.y, scan.gapAt.z};
    return {total,  scan.openChains, scan.largestGap, QVariant::fromValue(gapAt), numbers,
            counts, handles,         layers,          QVariant::fromValue(xdata)};
}

}  // namespace cadhost
