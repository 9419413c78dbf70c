// Fills the parts list the way a scan does: each row is inserted, its fields
// set and posted, and the totals are asked for after every post. Prints rows
// per second for 10,000 and 50,000 rows and the ratio of the two times.
//   bench_dataset [ROWS...]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "AppPaths.h"
#include "PartStore.h"
#include "Schema.h"
#include "d_zak_pod.h"

namespace {

double postRows(int rows) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("System"));
    dataset::createTable(dir.filePath(QStringLiteral("System/spec.db")), specFieldDefs());
    setProgramFolderForTesting(dir.path());
    Tbase parts;
    parts.DataModuleCreate();
    PartTotals totals;
    QObject::connect(&parts, &Tbase::afterPost, [&] { totals = parts.totals(); });

    QElapsedTimer timer;
    timer.start();
    parts.spec.open();
    parts.startRefill();
    for (int i = 0; i < rows; ++i) {
        Part part;
        part.name = QStringLiteral("Part %1").arg(i);
        part.amount = 1;
        part.x = double(100 + i % 900);
        part.y = double(50 + i % 400);
        part.layer = QStringLiteral("0");
        part.tip = QStringLiteral("Frame");
        part.handle = QString::number(0x100 + i, 16);
        part.index = i;
        parts.insertPart(part);
    }
    parts.endRefill();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    parts.spec.close();
    setProgramFolderForTesting(QString());
    std::printf("%6d rows: %7.3f s, %9.0f rows/s (amount %s, area %.2f m2)\n", rows, seconds,
                rows / seconds, qPrintable(totals.amount), totals.squareMetres);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty()) {
        counts = {10000, 50000};
    }
    std::vector<double> times;
    for (int rows : counts) {
        times.push_back(postRows(rows));
    }
    if (times.size() == 2 && times[0] > 0) {
        std::printf("time ratio %d/%d rows: %.2f\n", counts[1], counts[0], times[1] / times[0]);
    }
    return 0;
}
