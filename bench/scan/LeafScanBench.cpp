// The panels inside block references as rows: 1,000 references to a cabinet
// block nested two deep, 10,000 panels (solids and thick polylines). Times the
// host's answer over a private bus (ReadLeaves for every reference, the rows
// made from its reply) with the same rows posted through the table, beside its
// floor measured in the same run: the host's own in-process walk of the same
// panels with every read, plus the same rows posted. Prints both, the ratio
// and the load average.
//
//     bench_scan_blocks [CABINETS]
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>

#include "BlockLeaves.h"
#include "CabinetRowDrawing.h"
#include "CadBusContract.h"
#include "CadHostProcess.h"
#include "ColumnBytes.h"
#include "Drawing.h"
#include "PartStore.h"
#include "PrivateBus.h"
#include "ScanFloor.h"

namespace {

namespace members = cadbus::members;

const QStringList kApplications{QStringLiteral("tip"), QStringLiteral("name")};

// One row as the scan writes it, in the order of the table's fields.
QVariantList row(const std::vector<dataset::FieldDef>& defs, std::array<double, 3> extents,
                 const QString& name, const QString& layer, const QString& type,
                 const QString& handle, int index) {
    std::sort(extents.begin(), extents.end(), std::greater<>());
    QVariantList out;
    for (const dataset::FieldDef& def : defs) {
        const QString& field = def.name;
        if (field == QLatin1String("X")) {
            out.append(std::nearbyint(extents[0]));
        } else if (field == QLatin1String("Y")) {
            out.append(std::nearbyint(extents[1]));
        } else if (field == QLatin1String("Name")) {
            out.append(name);
        } else if (field == QLatin1String("Kol_vo")) {
            out.append(1);
        } else if (field == QLatin1String("Sloy")) {
            out.append(layer);
        } else if (field == QLatin1String("Tip")) {
            out.append(type.isNull() ? QStringLiteral("Каркас") : type);
        } else if (field == QLatin1String("Handle")) {
            out.append(handle);
        } else if (field == QLatin1String("Index")) {
            out.append(index);
        } else {
            out.append(QVariant());
        }
    }
    return out;
}

QString firstText(const cad::Entity& entity, const QString& application) {
    const std::vector<cad::XDataItem> items = entity.xdata(application);
    return items.empty() ? QString() : items.front().value.toString();
}

// The host's own walk of every panel, with the reads a scan makes of each.
std::vector<QVariantList> walkLeaves(const QString& path,
                                     const std::vector<dataset::FieldDef>& defs, double& load,
                                     double& walk) {
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<cad::Drawing> drawing = cad::Drawing::load(path);
    load = clock.nsecsElapsed() / 1e9;
    clock.restart();
    std::vector<QVariantList> rows;
    for (int i = 0; i < drawing->count(); ++i) {
        const cad::Entity* reference = drawing->entityAt(i);
        const cad::BlockLeaves read = cad::blockLeaves(*drawing, *reference, members::kMaxLeaves);
        for (const cad::BlockLeaf& leaf : read.leaves) {
            const cad::Extents box = cad::leafExtents(*drawing, leaf);
            const cad::PartExtents own = cad::leafPartBox(*drawing, leaf);
            if (!box.has() || !own.has()) {
                continue;
            }
            const cad::Vec3 size = box.box->max - box.box->min;
            rows.push_back(row(defs, {size.x, size.y, size.z},
                               firstText(*leaf.entity, kApplications[1]), leaf.layer,
                               firstText(*leaf.entity, kApplications[0]), reference->handle(), i));
        }
    }
    walk = clock.nsecsElapsed() / 1e9;
    return rows;
}

template <typename T>
T at(const QByteArray& bytes, qsizetype index) {
    return cadbus::columns::read<T>(bytes.constData() + index * qsizetype(sizeof(T)));
}

QDBusMessage call(QDBusConnection& bus, const QString& path, const char* interface,
                  const char* member, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QLatin1String(cadbus::kService), path, QLatin1String(interface), QLatin1String(member));
    message.setAutoStartService(false);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 600000);
}

QString pathOf(const QDBusMessage& reply) {
    return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

// The rows made from the host's answers over the bus; empty on failure.
std::vector<QVariantList> readOverBus(QDBusConnection& bus,
                                      const std::vector<dataset::FieldDef>& defs) {
    const QString document =
        pathOf(call(bus, QStringLiteral("/Application"), cadbus::interfaces::kApplication,
                    members::kActiveDocument));
    const QString space =
        pathOf(call(bus, document, cadbus::interfaces::kDocument, members::kModelSpace));
    const int count = call(bus, space, cadbus::interfaces::kModelSpace, members::kCount)
                          .arguments()
                          .value(0)
                          .toInt();
    std::vector<QVariantList> rows;
    int next = 0;
    while (next < count) {
        QList<int> indices;
        for (int i = next; i < count && indices.size() < members::kMaxReadItems; ++i) {
            indices.append(i);
        }
        const QDBusMessage reply =
            call(bus, space, cadbus::interfaces::kModelSpace, members::kReadLeaves,
                 {QVariant::fromValue(indices), kApplications});
        if (reply.type() != QDBusMessage::ReplyMessage) {
            std::fprintf(stderr, "ReadLeaves: %s\n", qPrintable(reply.errorMessage()));
            return {};
        }
        const QVariantList a = reply.arguments();
        const QByteArray counts = a.value(1).toByteArray(), paths = a.value(2).toByteArray(),
                         picks = a.value(3).toByteArray(), boxes = a.value(4).toByteArray();
        const QStringList texts = a.value(5).toStringList();
        qsizetype pathAt = 0, pickAt = 0, boxAt = 0;
        for (qsizetype k = 0; k < indices.size(); ++k) {
            const int n = at<std::int32_t>(counts, k);
            if (n == members::kNotRead) {
                break;
            }
            next = indices[k] + 1;
            for (int leaf = 0; leaf < n; ++leaf) {
                const int steps = at<std::int32_t>(paths, pathAt);
                const QString& handle = texts.value(at<std::int32_t>(paths, pathAt + 1));
                pathAt += 1 + steps;
                pickAt += 1;  // the type
                const QString& layer = texts.value(at<std::int32_t>(picks, pickAt++));
                const int tip = at<std::int32_t>(picks, pickAt++);
                const int name = at<std::int32_t>(picks, pickAt++);
                std::array<double, 3> extents{};
                for (std::size_t c = 0; c < 3; ++c) {
                    extents[c] = at<double>(boxes, boxAt + 3 + qsizetype(c)) -
                                 at<double>(boxes, boxAt + qsizetype(c));
                }
                boxAt += members::kLeafBoxNumbers;
                rows.push_back(row(defs, extents, name < 0 ? QString() : texts.value(name), layer,
                                   tip < 0 ? QString() : texts.value(tip),
                                   handle.section(QLatin1Char(members::kCopySeparator), 0, 0),
                                   indices[k]));
            }
        }
    }
    return rows;
}

QByteArray loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return "unknown";
    }
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int cabinets = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cabinets.dxf"));
    {
        QFile file(path);
        const QByteArray text = bench::cabinetRowDrawing(cabinets);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const std::vector<dataset::FieldDef> defs = specFieldDefs();

    bench::Floor floor;
    const std::vector<QVariantList> floorRows = walkLeaves(path, defs, floor.load, floor.walk);
    bench::postRows(defs, floorRows, floor);

    testsupport::PrivateBus bus;
    testsupport::CadHostProcess host(bus);
    if (!host.start({path}, 120000)) {
        std::fprintf(stderr, "%s\n", qPrintable(host.errorText()));
        return 1;
    }
    QDBusConnection connection = bus.connection();
    QElapsedTimer clock;
    clock.start();
    const std::vector<QVariantList> rows = readOverBus(connection, defs);
    const double reads = clock.nsecsElapsed() / 1e9;
    bench::Floor posted;
    bench::postRows(defs, rows, posted);
    const double scan = reads + posted.rows;
    if (rows != floorRows) {
        std::fprintf(stderr, "the rows over the bus (%zu) differ from the floor's (%zu)\n",
                     rows.size(), floorRows.size());
    }

    std::printf("%d references to a cabinet block nested two deep, %zu panels as rows\n", cabinets,
                rows.size());
    std::printf(
        "  over the bus: %.3f s: host's answers and the rows made %.3f s, posts %.3f s "
        "(totals %.3f s)\n",
        scan, reads, posted.rows, posted.totals);
    std::printf(
        "  floor:        %.3f s: host's walk %.3f s, posts %.3f s (totals %.3f s)  "
        "(host's load %.3f s, not counted)\n",
        floor.total(), floor.walk, floor.rows, floor.totals, floor.load);
    std::printf("  bus/floor %.2fx\n", scan / floor.total());
    std::printf("  load average %s\n", loadAverage().constData());
    return 0;
}
