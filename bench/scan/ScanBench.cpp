// Times "Connect to AutoCad" on drawings of 10,000 and 50,000 parts served by
// a real cadhost on a private bus: attach, the reads of every entity, the
// posts with their totals, and the bound grid, as the user runs it. Prints
// where the time went: the rows (insert to the end of the post's handler,
// with the store and the grid's notifications), the totals inside that, the
// events (the repaints and the grid catching up), and the rest, which is the
// waiting for the host's answers. Beside each scan, its floor measured in the
// same run (ScanFloor.h), and the load average of the machine.
//
//     bench_scan [PARTS | plan ...]
//
// "plan" is a building plan of 100,000 entities holding 2,000 parts, scanned
// with the thickness filter on; "solids" is 20,000 panels as 3D solids.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

#include "AppPaths.h"
#include "BoxBody.h"
#include "CadHostProcess.h"
#include "DrawingLink.h"
#include "Grain.h"
#include "PartStore.h"
#include "PlanDrawing.h"
#include "PrivateBus.h"
#include "ScanFloor.h"
#include "Schema.h"
#include "Startup.h"
#include "d_zak_pod.h"
#include "u_nspec.h"

namespace {

constexpr int kSolids = 20000;

// Counts the time spent delivering events: the repaints during a scan.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (mDepth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --mDepth;
            return handled;
        }
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        nanoseconds += clock.nsecsElapsed();
        --mDepth;
        return handled;
    }
    qint64 nanoseconds = 0;

private:
    int mDepth = 0;
};

struct Split {
    qint64 rows = 0;
    qint64 totals = 0;
    qint64 events = 0;
    double clientProcessor = 0;  // seconds of the scanning thread's processor time
    double grainWalk = 0;        // seconds to mark the grain of 100 parts
};

double threadProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Panels as lines extruded by 18: every one is a part.
QByteArray drawing(int parts) {
    QByteArray text =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\nFFFFFF\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nAPPID\n5\n9\n70\n1\n"
        "0\nAPPID\n5\nA\n2\ntip\n70\n0\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < parts; ++i) {
        const QByteArray handle = QByteArray::number(0x100 + i, 16).toUpper();
        const QByteArray length = QByteArray::number(300 + i % 500);
        text += "0\nLINE\n5\n" + handle + "\n100\nAcDbEntity\n8\nPanels\n100\nAcDbLine\n39\n18\n" +
                "10\n0\n20\n0\n30\n0\n11\n" + length + "\n21\n560\n31\n0\n";
    }
    text += "0\nENDSEC\n0\nEOF\n";
    return text;
}

struct Drawing {
    QByteArray text;
    QByteArray settings;  // setting.ini, or empty for none
    int parts = 0;
};

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

double scanSeconds(const Drawing& input, TimedApplication& application, Split& split,
                   bench::Floor& floor) {
    const int parts = input.parts;
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("System"));
    dataset::createTable(folder.path() + "/System/spec.db", specFieldDefs());
    setProgramFolderForTesting(folder.path());
    const QString path = folder.filePath(QStringLiteral("parts.dxf"));
    // The message catalogue, as installed: the totals read it at every post.
    QFile::copy(QStringLiteral(DETALEX_MESSAGE_CATALOGUE), folder.path() + "/System/msg.lng");
    if (!writeFile(path, input.text) ||
        (!input.settings.isEmpty() &&
         !writeFile(folder.path() + "/System/setting.ini", input.settings))) {
        return -1;
    }

    testsupport::PrivateBus bus;
    testsupport::CadHostProcess host(bus);
    if (!host.start({path}, 120000)) {
        std::fprintf(stderr, "%s\n", qPrintable(host.errorText()));
        return -1;
    }
    auto program = std::make_unique<Program>();
    program->link().setHostBus(bus.connection());
    TNSpec& window = program->window();
    window.show();
    QApplication::processEvents();

    // A row runs from the insert's first notification to the end of the
    // post's handler, which brings the totals up to date.
    dataset::Table& spec = program->parts().spec;
    QElapsedTimer rowClock;
    const auto beforeScroll = spec.onBeforeScroll;
    spec.onBeforeScroll = [&] {
        if (!rowClock.isValid()) {
            rowClock.start();
        }
        beforeScroll();
    };
    const auto afterPost = spec.onAfterPost;
    spec.onAfterPost = [&] {
        QElapsedTimer totals;
        totals.start();
        afterPost();
        split.totals += totals.nsecsElapsed();
        split.rows += rowClock.nsecsElapsed();
        rowClock.invalidate();
    };

    application.nanoseconds = 0;
    QElapsedTimer clock;
    const double processorBefore = threadProcessorSeconds();
    clock.start();
    window.GetDataExecute();
    const double seconds = clock.nsecsElapsed() / 1e9;
    split.clientProcessor = threadProcessorSeconds() - processorBefore;
    split.events = application.nanoseconds;
    const int rows = spec.recordCount();
    if (rows != parts) {
        std::fprintf(stderr, "expected %d rows, got %d\n", parts, rows);
    }
    const std::vector<dataset::FieldDef> defs = spec.fieldDefs();
    const std::vector<QVariantList> stored =
        bench::readRows(folder.path() + "/System", QStringLiteral("spec"), defs);

    // Marking the grain walks the model space for the handles of the parts.
    QSet<QString> handles;
    const int handleField = spec.fieldByName(QStringLiteral("Handle")).index();
    for (std::size_t row = 0; row < stored.size() && handles.size() < 100; ++row) {
        handles.insert(stored[row].value(handleField).toString());
    }
    clock.restart();
    program->link().StoreGrain(handles, true);
    split.grainWalk = clock.nsecsElapsed() / 1e9;

    program.reset();
    setProgramFolderForTesting(QString());

    floor.walk = bench::walkDrawing(
        path, false, {QStringLiteral("tip"), QStringLiteral("name"), kGrainApplication},
        floor.load);
    bench::postRows(defs, stored, floor);
    return seconds;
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
    TimedApplication application(argc, argv);
    QByteArrayList names;
    for (int i = 1; i < argc; ++i) {
        names.append(argv[i]);
    }
    if (names.isEmpty()) {
        names = {"10000", "50000", "plan", "solids"};
    }
    double first = 0;
    for (const QByteArray& name : names) {
        Drawing input;
        if (name == "plan") {
            const bench::PlanMix mix;
            input = {bench::planDrawing(mix), bench::planSettings(), mix.parts};
        } else if (name == "solids") {
            input.parts = kSolids;
            input.text = QByteArray::fromStdString(acis::test::boardSolidsDxf(kSolids));
        } else {
            input.parts = name.toInt();
            input.text = drawing(input.parts);
        }
        Split split;
        bench::Floor floor;
        const double seconds = scanSeconds(input, application, split, floor);
        std::printf("scan of %s (%d parts): %7.2f s  %8.0f parts/s", name.constData(), input.parts,
                    seconds, input.parts / seconds);
        if (name != "plan" && name != "solids") {
            if (first > 0) {
                std::printf("  (%.2fx the first)", seconds / first);
            } else {
                first = seconds;
            }
        }
        std::printf(
            "\n    rows %.2f s (totals %.2f s), events %.2f s, host's answers and the "
            "rest %.2f s; the scanning thread was busy %.2f s of it all\n",
            split.rows / 1e9, split.totals / 1e9, split.events / 1e9,
            seconds - (split.rows + split.events) / 1e9, split.clientProcessor);
        std::printf(
            "    floor %.2f s: host's walk %.2f s, rows %.2f s (totals %.2f s), no events; "
            "scan/floor %.2fx  (host's load %.2f s, not counted)\n",
            floor.total(), floor.walk, floor.rows, floor.totals, seconds / floor.total(),
            floor.load);
        std::printf("    grain marked on 100 parts in %.2f s, a walk over the whole drawing\n",
                    split.grainWalk);
        std::printf("    load average %s\n", loadAverage().constData());
        std::fflush(stdout);
    }
    return 0;
}
