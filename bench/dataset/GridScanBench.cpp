// Fills the parts list the way a scan does while a DBGrid shows it: each row
// is inserted, its fields set, posted, and followed by the totals. Prints rows
// per second.
//   bench_dbgrid_scan [ROWS]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

#include "AppPaths.h"
#include "DBGrid.h"
#include "PartStore.h"
#include "Schema.h"
#include "d_zak_pod.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("System"));
    dataset::createTable(dir.filePath(QStringLiteral("System/spec.db")), specFieldDefs());
    setProgramFolderForTesting(dir.path());
    Tbase parts;
    parts.DataModuleCreate();
    dbgrid::DBGrid grid;
    grid.setTable(&parts.spec);
    grid.addColumn(QStringLiteral("X"), QString(), 45);
    grid.addColumn(QStringLiteral("Y"), QString(), 45);
    grid.addColumn(QStringLiteral("Name"), QStringLiteral("Caption"), 116);
    grid.addColumn(QStringLiteral("Kol_vo"), QString(), 58, Qt::white);
    grid.resize(310, 500);
    grid.show();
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
        part.index = i;
        parts.insertPart(part);
        if (i % 100 == 0) {
            QApplication::processEvents();  // the scan keeps the window painting
        }
    }
    parts.endRefill();
    QApplication::processEvents();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%d rows with a bound grid: %.3f s, %.0f rows/s\n", rows, seconds, rows / seconds);
    return 0;
}
