/*
 * Runs the two Excel export commands on the parts table, writing through a spreadsheet factory
 * that defaults to .xlsx when none is installed. A spreadsheet::OpenError from either export
 * becomes an information box, while any other exception leaves the command.
 */
#include "ExportCommands.h"

#include <QMessageBox>

#include "ExcelExport.h"
#include "SelectedRows.h"
#include "Spreadsheet.h"
#include "d_zak_pod.h"

ExportCommands::ExportCommands(Tbase& parts, dbgrid::SelectedRows& selection, QWidget& window)
    : mParts(parts), mSelection(selection), mWindow(window) {}

ExportCommands::~ExportCommands() = default;

void ExportCommands::setSpreadsheets(std::unique_ptr<spreadsheet::Factory> factory) {
    mFactory = std::move(factory);
}

spreadsheet::Factory& ExportCommands::spreadsheets() {
    // This branch is also reached after setSpreadsheets(nullptr), which brings the default factory
    // back on the next export.
    if (!mFactory) {
        mFactory = spreadsheet::createXlsxFactory();
    }
    return *mFactory;
}

void ExportCommands::exportAll() {
    try {
        exportAllRecords(mParts.spec, mParts.SpecGroup, spreadsheets());
    } catch (const spreadsheet::OpenError& error) {
        showWorkbookSaved(mWindow, error);
    }
}

void ExportCommands::exportSelected() {
    try {
        // exportSelectedRecords asks this predicate about whichever row is current at the moment
        // it asks.
        exportSelectedRecords(
            mParts.spec, [this] { return mSelection.currentRowSelected(); }, spreadsheets());
    } catch (const spreadsheet::OpenError& error) {
        showWorkbookSaved(mWindow, error);
    }
}

void showWorkbookSaved(QWidget& window, const spreadsheet::OpenError& error) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Detalex"),
                    QString::fromUtf8(error.what()) + QLatin1Char('.'), QMessageBox::Ok, &window);
    box.setObjectName(QStringLiteral("WorkbookSavedBox"));
    box.exec();
}
