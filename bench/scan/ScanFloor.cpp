#include "ScanFloor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "AppPaths.h"
#include "Drawing.h"
#include "PartTotals.h"
#include "Query.h"
#include "Schema.h"
#include "d_zak_pod.h"

namespace bench {

double walkDrawing(const QString& path, bool partBoxes, const QStringList& applications,
                   double& load) {
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<cad::Drawing> drawing = cad::Drawing::load(path);
    load = clock.nsecsElapsed() / 1e9;

    clock.restart();
    int boxes = 0;
    std::size_t read = 0;
    for (int i = 0; i < drawing->count(); ++i) {
        const cad::Entity* entity = drawing->entityAt(i);
        boxes += partBoxes ? entity->partBox().has() : entity->extents().has();
        read += entity->layer().size() + entity->handle().size();
        for (const QString& application : applications) {
            read += entity->xdata(application).size();
        }
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    // Keeps the reads from being left out.
    if (boxes < 0 || read == 0) {
        return -1;
    }
    return seconds;
}

std::vector<QVariantList> readRows(const QString& folder, const QString& table,
                                   const std::vector<dataset::FieldDef>& defs) {
    dataset::Query query;
    query.setDatabaseName(folder);
    query.sql().append(QStringLiteral("select * from %1 order by rowid;").arg(table));
    query.open();
    std::vector<QVariantList> rows;
    for (query.first(); !query.eof(); query.next()) {
        QVariantList row;
        for (const dataset::FieldDef& def : defs) {
            row.append(query.value(def.name));
        }
        rows.push_back(std::move(row));
    }
    query.close();
    return rows;
}

void postRows(const std::vector<dataset::FieldDef>& defs, const std::vector<QVariantList>& rows,
              Floor& floor) {
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("System"));
    dataset::createTable(folder.filePath(QStringLiteral("System/spec.db")), defs);
    setProgramFolderForTesting(folder.path());
    std::vector<Part> parts;
    parts.reserve(rows.size());
    auto column = [&](const QVariantList& row, const char* name) {
        for (std::size_t j = 0; j < defs.size(); ++j) {
            if (defs[j].name == QLatin1String(name)) {
                return row.value(static_cast<qsizetype>(j));
            }
        }
        return QVariant();
    };
    for (const QVariantList& row : rows) {
        Part& part = parts.emplace_back();
        part.name = column(row, "Name").toString();
        part.amount = column(row, "Kol_vo").toInt();
        part.x = column(row, "X").toDouble();
        part.y = column(row, "Y").toDouble();
        part.layer = column(row, "Sloy").toString();
        part.tip = column(row, "Tip").toString();
        part.handle = column(row, "Handle").toString();
        part.index = column(row, "Index").toInt();
    }
    {
        // The parts list without a window: the table, its notifications and
        // the totals asked for after every post, as the totals line does.
        Tbase list;
        list.DataModuleCreate();
        qint64 totalsTime = 0;
        PartTotals totals;
        QObject::connect(&list, &Tbase::afterPost, [&] {
            QElapsedTimer clock;
            clock.start();
            totals = list.totals();
            totalsTime += clock.nsecsElapsed();
        });
        list.spec.open();
        QElapsedTimer clock;
        clock.start();
        list.startRefill();
        for (const Part& part : parts) {
            list.insertPart(part);
        }
        list.endRefill();
        floor.rows = clock.nsecsElapsed() / 1e9;
        floor.totals = totalsTime / 1e9;
        list.DataModuleDestroy();
    }
    setProgramFolderForTesting(QString());
}

}  // namespace bench
