#include "CutListWorkbook.h"

#include <QLocale>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "Banding.h"
#include "BookFile.h"
#include "CutList.h"
#include "CuttingSettings.h"

QString boardCaption(const QString& material, double thickness) {
    const QString name = material.isEmpty() ? QStringLiteral("(no material)") : material;
    return name + QLatin1Char(' ') + QLocale::c().toString(thickness) + QStringLiteral(" mm");
}

void writeCutListWorkbook(const CutList& list, const CuttingSettings& settings,
                          const QString& path) {
    const cutlist::Settings cutting = packSettings(settings);
    // Boards in the order of their first part.
    std::vector<std::pair<QString, double>> order;
    std::map<std::pair<QString, double>, std::vector<const Part*>> boards;
    for (const Part& row : list.lines) {
        const std::pair key{row.material, row.thickness.value_or(0)};
        auto& rows = boards[key];
        if (rows.empty()) {
            order.push_back(key);
        }
        rows.push_back(&row);
    }

    spreadsheet::BookFile book(path);
    const QStringList header{
        QStringLiteral("Length"), QStringLiteral("Width"),      QStringLiteral("Qty"),
        QStringLiteral("Name"),   QStringLiteral("Type"),       QStringLiteral("Grain"),
        QStringLiteral("L1"),     QStringLiteral("L2"),         QStringLiteral("W1"),
        QStringLiteral("W2"),     QStringLiteral("Cut length"), QStringLiteral("Cut width")};
    const double widths[] = {9, 9, 6, 30, 14, 7, 10, 10, 10, 10, 11, 11};
    const auto writeHeader = [&] {
        for (int column = 0; column < header.size(); ++column) {
            book.setCell(0, column, header[column]);
            book.setColumnWidth(column, widths[column]);
        }
        book.freezeRows(1);
    };
    const auto writeSheet = [&](const QString& name, const std::vector<const Part*>& rows) {
        book.addSheet(name);
        writeHeader();
        int r = 1;
        for (const Part* row : rows) {
            book.setCell(r, 0, row->x.value_or(0));
            book.setCell(r, 1, row->y.value_or(0));
            book.setCell(r, 2, row->amount.value_or(0));
            book.setCell(r, 3, row->name);
            book.setCell(r, 4, row->tip);
            book.setCell(r, 5, row->grain.value_or(false) ? 1 : 0);
            for (std::size_t e = 0; e < kEdgeCount; ++e) {
                if (!row->edges[e].isEmpty()) {
                    book.setCell(r, 6 + static_cast<int>(e), row->edges[e]);
                }
            }
            const cutlist::CutSize cut = cutlist::cutSize(cutPart(*row), cutting);
            book.setCell(r, 10, cut.length);
            book.setCell(r, 11, cut.width);
            ++r;
        }
    };
    for (const auto& key : order) {
        writeSheet(boardCaption(key.first, key.second), boards[key]);
    }
    std::vector<const Part*> unboarded;
    for (const Part& row : list.withoutBoard) {
        unboarded.push_back(&row);
    }
    if (!unboarded.empty() || order.empty()) {
        writeSheet(QStringLiteral("Without thickness"), unboarded);
    }

    book.addSheet(QStringLiteral("Bands"));
    const QStringList bandHeader{QStringLiteral("Band"), QStringLiteral("Thickness"),
                                 QStringLiteral("Metres"), QStringLiteral("Cost")};
    for (int column = 0; column < bandHeader.size(); ++column) {
        book.setCell(0, column, bandHeader[column]);
        book.setColumnWidth(column, column == 0 ? 20 : 10);
    }
    book.freezeRows(1);
    int r = 1;
    for (const cutlist::BandLength& band : cutlist::bandLengths(cutParts(list), cutting)) {
        book.setCell(r, 0, QString::fromStdString(band.name));
        book.setCell(r, 1, band.thickness);
        book.setCell(r, 2, band.length / 1000);
        const auto priced = std::find_if(
            settings.bands.begin(), settings.bands.end(),
            [&](const BandMaterial& m) { return m.name.toStdString() == band.name && m.price; });
        if (priced != settings.bands.end()) {
            book.setCell(r, 3, band.cost);
        }
        ++r;
    }
    book.save();
}
