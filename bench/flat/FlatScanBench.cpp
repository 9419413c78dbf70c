// Times the search for parts drawn flat: a cutting sheet of 5,000 panels,
// each an outline of 12 lines with a hole of 8 (100,000 LINEs, 10,000
// outlines), served by a real cadhost on a private bus. The scan is every
// batch of ReadOutlines, the host's search included, and the posts of the
// 5,000 rows; beside it its floor (ScanFloor.h) on the same drawing: the
// host's walk of every entity and the same posts; then the program's own
// scan of the same host, every entity's reads included. Prints the load average.
//
//     bench_flat [PANELS]
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <bit>
#include <cstdio>

#include "AppPaths.h"
#include "CadBusContract.h"
#include "CadHostProcess.h"
#include "Drawing.h"
#include "DrawingLink.h"
#include "FlatSheet.h"
#include "PartStore.h"
#include "PrivateBus.h"
#include "ScanFloor.h"
#include "Schema.h"
#include "d_zak_pod.h"

namespace {

namespace members = cadbus::members;

QByteArray loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return "unknown";
    }
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

double readDouble(const QByteArray& b, qsizetype at) {
    return std::bit_cast<double>(qFromLittleEndian<quint64>(b.constData() + at));
}
qint32 readInt(const QByteArray& b, qsizetype at) {
    return static_cast<qint32>(qFromLittleEndian<quint32>(b.constData() + at));
}

// What a scan makes a row of.
struct FlatRow {
    double x = 0;
    double y = 0;
    QString name;
    int amount = 1;
    QString layer;
    QString tip;
    QString handle;
    int index = 0;
};

// The rows of a scan, in the fields of the parts table.
std::vector<QVariantList> rowsOf(const std::vector<dataset::FieldDef>& defs,
                                 const std::vector<FlatRow>& parts) {
    std::vector<QVariantList> rows;
    for (const FlatRow& p : parts) {
        QVariantList row;
        for (const dataset::FieldDef& def : defs) {
            const QString& n = def.name;
            row.append(n == QLatin1String("X")        ? QVariant(p.x)
                       : n == QLatin1String("Y")      ? QVariant(p.y)
                       : n == QLatin1String("Name")   ? QVariant(p.name)
                       : n == QLatin1String("Kol_vo") ? QVariant(p.amount)
                       : n == QLatin1String("Sloy")   ? QVariant(p.layer)
                       : n == QLatin1String("Tip")    ? QVariant(p.tip)
                       : n == QLatin1String("Handle") ? QVariant(p.handle)
                       : n == QLatin1String("Index")  ? QVariant(p.index)
                                                      : QVariant());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Every batch of ReadOutlines, decoded into rows; -1 on a failed call.
double readOutlines(QDBusConnection bus, std::vector<FlatRow>& parts) {
    const QStringList applications{QStringLiteral("tip"), QStringLiteral("name")};
    QStringList words;
    for (const char* w : members::kAnnotationLayerWords) {
        words.append(QLatin1String(w));
    }
    QElapsedTimer clock;
    clock.start();
    int total = 1;
    for (int first = 0; first < total;) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(cadbus::kService), QStringLiteral("/Document/1/ModelSpace"),
            QLatin1String(cadbus::interfaces::kModelSpace), QLatin1String(members::kReadOutlines));
        call << members::kOutlineGap << QStringList() << words << false << applications << first;
        const QDBusMessage reply = bus.call(call, QDBus::Block, 600000);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            std::fprintf(stderr, "%s\n", qPrintable(reply.errorMessage()));
            return -1;
        }
        const QVariantList a = reply.arguments();
        total = a[0].toInt();
        const QByteArray numbers = a[4].toByteArray(), counts = a[5].toByteArray();
        const QStringList handles = a[6].toString().split(QLatin1Char(' '), Qt::SkipEmptyParts),
                          layers = a[7].toStringList();
        const qsizetype batch = counts.size() / (4 * members::kOutlineCounts);
        qsizetype handleAt = 0;
        for (qsizetype k = 0; k < batch; ++k) {
            const qsizetype n = k * members::kOutlineNumbers * 8,
                            c = k * members::kOutlineCounts * 4;
            FlatRow row;
            row.x = readDouble(numbers, n);
            row.y = readDouble(numbers, n + 8);
            row.layer = layers.value(readInt(counts, c + 12));
            row.handle = handles.value(handleAt);
            row.index = first + static_cast<int>(k);
            handleAt += readInt(counts, c + 4) + readInt(counts, c + 8);
            parts.push_back(row);
        }
        first += static_cast<int>(batch);
        if (batch == 0) {
            break;
        }
    }
    return clock.nsecsElapsed() / 1e9;
}

// The program's own scan, through the data module and the drawing link, into
// a parts table of a program folder of its own; -1 when it does not list
// every panel with the search on, or lists any without it.
double programScan(const QDBusConnection& bus, int panels, bool flat) {
    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("System"));
    setProgramFolderForTesting(program.path());
    dataset::createTable(program.filePath(QStringLiteral("System/spec.db")), specFieldDefs());
    QFile settings(program.filePath(QStringLiteral("System/setting.ini")));
    if (!settings.open(QIODevice::WriteOnly) ||
        settings.write(flat ? "[system]\r\nflat=1\r\ntol=1\r\nmin=18\r\nmax=18\r\n"
                            : "[system]\r\nflat=0\r\ntol=1\r\nmin=18\r\nmax=18\r\n") < 0) {
        return -1;
    }
    settings.close();
    Tbase parts;
    parts.DataModuleCreate();
    DrawingLink link(parts);
    link.setHostBus(bus);
    QElapsedTimer clock;
    clock.start();
    link.ScanDrawing();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const int rows = parts.spec.recordCount();
    parts.DataModuleDestroy();
    setProgramFolderForTesting(QString());
    return rows == (flat ? panels : 0) ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int panels = argc > 1 ? std::atoi(argv[1]) : 5000;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sheet.dxf"));
    {
        QFile file(path);
        const std::string text = flatsample::flatSheetDxf({panels, 100, "BOARD_18MM"});
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size())) {
            return 1;
        }
    }

    // The search in-process, for where the time goes.
    double search = 0;
    {
        const auto drawing = cad::Drawing::load(path);
        QElapsedTimer clock;
        clock.start();
        const cad::OutlineScan& scan = drawing->outlines({});
        search = clock.nsecsElapsed() / 1e9;
        if (static_cast<int>(scan.parts.size()) != panels) {
            std::fprintf(stderr, "expected %d parts, found %zu\n", panels, scan.parts.size());
            return 1;
        }
    }

    std::vector<FlatRow> parts;
    double reads = 0;
    double program = 0;
    double programOff = 0;
    {
        testsupport::PrivateBus bus;
        testsupport::CadHostProcess host(bus, QStringLiteral(CADHOST_PATH));
        if (!host.start({path}, 120000)) {
            std::fprintf(stderr, "%s\n", qPrintable(host.errorText()));
            return 1;
        }
        reads = readOutlines(bus.connection(), parts);
        programOff = programScan(bus.connection(), panels, false);
        program = programScan(bus.connection(), panels, true);
    }
    if (reads < 0 || static_cast<int>(parts.size()) != panels) {
        std::fprintf(stderr, "the host answered %zu parts\n", parts.size());
        return 1;
    }
    const std::vector<dataset::FieldDef> defs = specFieldDefs();
    const std::vector<QVariantList> rows = rowsOf(defs, parts);
    bench::Floor scan;
    bench::postRows(defs, rows, scan);

    bench::Floor floor;
    floor.walk = bench::walkDrawing(path, false, {QStringLiteral("tip"), QStringLiteral("name")},
                                    floor.load);
    bench::postRows(defs, rows, floor);

    const double scanTotal = reads + scan.rows;
    std::printf("flat sheet: %d panels, %d lines, %d outlines\n", panels,
                panels * flatsample::kLinesPerPanel, 2 * panels);
    std::printf("  search in-process      %7.3f s\n", search);
    std::printf("  scan: ReadOutlines     %7.3f s (the host's search included)\n", reads);
    std::printf("        posts            %7.3f s\n", scan.rows);
    std::printf("        total            %7.3f s\n", scanTotal);
    std::printf("  floor: walk            %7.3f s (load %.3f s apart)\n", floor.walk, floor.load);
    std::printf("         posts           %7.3f s\n", floor.rows);
    std::printf("         total           %7.3f s\n", floor.total());
    std::printf("  scan / floor           %7.2f (at most 3)\n", scanTotal / floor.total());
    std::printf("  the program's scan     %7.3f s (every entity's reads and the rows)\n", program);
    std::printf("  program / floor        %7.2f\n", program / floor.total());
    std::printf("  the scan without it    %7.3f s (boxes and layers, no rows)\n", programOff);
    std::printf("  load average           %s\n", loadAverage().constData());
    return 0;
}
