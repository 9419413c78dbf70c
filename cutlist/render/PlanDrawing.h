#pragma once

#include "CutJob.h"
#include "CutPlan.h"
#include "SheetPages.h"

#include <QRectF>
#include <QString>

class QPainter;

namespace cutlist {

// The words on a drawn plan, so that a program can give its own language.
struct PlanTexts {
    QString title = QStringLiteral("Cutting plan");
    QString board = QStringLiteral("Board");
    QString sheetSize = QStringLiteral("Sheet");
    QString sheets = QStringLiteral("Sheets");
    // The parts' share of the whole sheets, and of the sheets once the offcut
    // kept for later plans is set aside.
    QString cover = QStringLiteral("Parts cover");
    QString use = QStringLiteral("Use without offcut");
    QString cutLength = QStringLiteral("Cut length");
    QString page = QStringLiteral("Sheet %1 of %2");
    QString unplaced = QStringLiteral("Not placed (larger than the sheet)");
    QString grain = QStringLiteral("grain");
    QString optimal = QStringLiteral("optimal");
    // %1 the sheets more than the board's bound.
    QString nearOptimal = QStringLiteral("at most %1 more than optimal");
    // The table of a sheet's cuts.
    QString cutNumber = QStringLiteral("No.");
    QString cutStage = QStringLiteral("Stage");
    QString cutPosition = QStringLiteral("Size off");
    QString cutLengthMm = QStringLiteral("Length");
    QString bands = QStringLiteral("Edge band");
    QString bandThickness = QStringLiteral("Thickness");
    QString bandLength = QStringLiteral("To order");
    QString estimate = QStringLiteral("Estimate of materials");
    QString total = QStringLiteral("Total");
    QString estimateNote =
        QStringLiteral("An estimate of materials from the prices set, not a quote.");
};

// The caption of a board, e.g. "Oak 18 mm".
[[nodiscard]] QString boardName(const Board& board);
// How the board's sheets compare with its bound: "optimal" where they meet
// it, otherwise how many more than optimal they are at most.
[[nodiscard]] QString optimalityText(const BoardPlan& board, const PlanTexts& texts = {});

// Draws one page of the plan into target: a heading with the board, the
// sheet's number and "× n" for identical sheets, then the sheet to scale with
// each part, its label and its length × width, grain marked by a line along
// its length, the waste shaded and the leftover outlined.
void drawSheetPage(QPainter& painter, const QRectF& target, const Plan& plan, const SheetPage& page,
                   const PlanTexts& texts = {});
// The same with the parts' rows: a banded part shows its finished size, its
// cut size and each banded edge as a thick line on its side. Each cut shows
// its number in the saw's order; with cutTable the page lists the cuts
// beside the sheet.
void drawSheetPage(QPainter& painter, const QRectF& target, const CutJob& job,
                   const SheetPage& page, const PlanTexts& texts = {}, bool cutTable = false);

// Draws the summary: per board its sheet size, the number of sheets, the use
// in % and the total cut length, then the parts that could not be placed.
void drawSummary(QPainter& painter, const QRectF& target, const Plan& plan,
                 const PlanTexts& texts = {});
// The same, then the bands to order and, where prices are set, the estimate.
void drawSummary(QPainter& painter, const QRectF& target, const CutJob& job,
                 const PlanTexts& texts = {});

}  // namespace cutlist
