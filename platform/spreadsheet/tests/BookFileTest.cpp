#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BookFile.h"

namespace {

// The sheet names of a workbook, read by an independent reader (openpyxl).
QStringList sheetNames(const QString& path) {
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json, sys, openpyxl\n"
                        "print(json.dumps(openpyxl.load_workbook(sys.argv[1]).sheetnames))"),
         path});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    QStringList names;
    for (const QJsonValue& name : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        names << name.toString();
    }
    return names;
}

TEST(BookFile, SheetNamesAreMadeFitAndUnique) {
    struct Case {
        QString wanted;
        QString given;
    };
    const Case cases[] = {
        {QStringLiteral("Oak 18 mm"), QStringLiteral("Oak 18 mm")},
        {QStringLiteral("a/b\\c[d]e:f*g?h"), QStringLiteral("a_b_c_d_e_f_g_h")},
        {QStringLiteral("OAK 18 MM"), QStringLiteral("OAK 18 MM (2)")},  // case does not tell apart
        {QString(), QStringLiteral("Sheet")},
        {QStringLiteral("'quoted'"), QStringLiteral("quoted")},
        {QString(40, QLatin1Char('x')), QString(31, QLatin1Char('x'))},
        {QString(40, QLatin1Char('x')), QString(27, QLatin1Char('x')) + QStringLiteral(" (2)")},
        {QStringLiteral("Плита ДСП белая 18 mm"), QStringLiteral("Плита ДСП белая 18 mm")},
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    spreadsheet::BookFile book(path);
    QStringList expected;
    for (const Case& c : cases) {
        EXPECT_EQ(book.addSheet(c.wanted), c.given) << c.wanted.toStdString();
        expected << c.given;
    }
    book.save();
    EXPECT_EQ(sheetNames(path), expected);
}

TEST(BookFile, AFolderThatIsNotThereIsAWriteErrorNamingTheFile) {
    const QString path = QStringLiteral("/nonexistent-folder-of-detalex/book.xlsx");
    try {
        spreadsheet::BookFile book(path);
        book.addSheet(QStringLiteral("A"));
        book.setCell(0, 0, 1.5);
        book.save();
        ADD_FAILURE() << "written";
    } catch (const spreadsheet::Error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(path)) << error.what();
    }
}

}  // namespace
