// Times the two spreadsheet exports of a 10,000-row parts list: the grouped
// export with one group per row, and the selection export with every record
// selected. The workbook is written in full; starting the program that shows
// it is left out (the opener only records the file).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "ExcelExport.h"
#include "PartStore.h"
#include "Query.h"
#include "Schema.h"
#include "Spreadsheet.h"
#include "Table.h"

namespace {

bool fill(const QString& file, int rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) {
        return false;
    }
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into spec (Name, Kol_vo, X, Y, Sloy, Tip, Handle, \"Index\") "
                       "values (?, 1, ?, ?, 'Layer', 'Каркас', ?, ?)",
                       -1, &insert, nullptr);
    for (int i = 0; i < rows; ++i) {
        const QByteArray name = QStringLiteral("Деталь %1").arg(i).toUtf8();
        const QByteArray handle = QByteArray::number(i + 0x100, 16).toUpper();
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 2, 100 + i % 2000 + 0.5);
        sqlite3_bind_double(insert, 3, 50 + i / 2000);
        sqlite3_bind_text(insert, 4, handle.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 5, i);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            return false;
        }
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir data;
    QTemporaryDir sheets;
    const QString file = data.filePath(QStringLiteral("spec.db"));
    dataset::createTable(file, specFieldDefs());
    if (!fill(file, rows)) {
        std::fprintf(stderr, "cannot fill %s\n", qPrintable(file));
        return 1;
    }
    dataset::Table spec;
    spec.setDatabaseName(data.path());
    spec.setTableName(QStringLiteral("spec.db"));
    spec.setFieldDefs(specFieldDefs());
    spec.open();
    dataset::Query specGroup;
    specGroup.setDatabaseName(data.path());
    specGroup.sql().append(
        QStringLiteral("select X,Y,Name,sum(kol_vo) as k  from spec GROUP BY X,Y,Name"));
    specGroup.open();

    QString written;
    auto factory = spreadsheet::createXlsxFactory(
        {sheets.path(), [&written](const QString& path) { written = path; }});

    QElapsedTimer timer;
    timer.start();
    exportAllRecords(spec, specGroup, *factory);
    const qint64 grouped = timer.nsecsElapsed();

    timer.restart();
    exportSelectedRecords(
        spec, [] { return true; }, *factory);
    const qint64 selected = timer.nsecsElapsed();

    // The same walk over the table without a spreadsheet, to tell the two apart.
    timer.restart();
    double sum = 0;
    spec.first();
    for (int i = 0; i < spec.recordCount(); ++i) {
        sum += spec.fieldByName(QStringLiteral("X")).asFloat() +
               spec.fieldByName(QStringLiteral("Kol_vo")).asInteger();
        (void)spec.fieldByName(QStringLiteral("Name")).value();
        spec.next();
    }
    const qint64 walk = timer.nsecsElapsed();

    std::printf("rows: %d\n", rows);
    std::printf("grouped export:   %8.1f ms\n", grouped / 1e6);
    std::printf("selection export: %8.1f ms\n", selected / 1e6);
    std::printf("  of which the table walk alone: %8.1f ms (checksum %.0f)\n", walk / 1e6, sum);
    std::printf("workbook: %s\n", qPrintable(written));
    return 0;
}
