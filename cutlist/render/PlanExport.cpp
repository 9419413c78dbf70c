/*
 * Writes a plan to a PDF or to SVG files by painting the pages that drawSummary and drawSheetPage
 * draw onto a QPdfWriter or a QSvgGenerator. Each file goes through a QSaveFile, so nothing
 * appears at its path until commit() succeeds, and every failure throws ExportError through
 * fail(). The Plan-only overloads wrap the plan in a CutJob, so both kinds of call share one
 * drawing path. The PDF's pages follow sheetPages(), the same list that pdfPageCount() counts.
 */
#include "PlanExport.h"

#include "SheetPages.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace cutlist {

namespace {

// Builds the message as "what path: why" with the path in the platform's separators, e.g. "Cannot
// write into /out: no such folder".
[[noreturn]] void fail(const QString& what, const QString& path, const QString& why) {
    throw ExportError(
        QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path), why).toStdString());
}

void openForWriting(QSaveFile& file) {
    if (!file.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("Cannot write"), file.fileName(), file.errorString());
    }
}

// commit() renames the temporary file into place, so on failure whatever was at the path stays as
// it was.
void commit(QSaveFile& file) {
    if (!file.commit()) {
        fail(QStringLiteral("Cannot write"), file.fileName(), file.errorString());
    }
}

}  // namespace

// The summary page plus one page per entry of sheetPages(), so a plan without sheets still counts
// 1.
int pdfPageCount(const Plan& plan) {
    return 1 + static_cast<int>(sheetPages(plan).size());
}

void writePlanPdf(const Plan& plan, const QString& path, const PlanTexts& texts) {
    // A job holding only the plan; its other members keep their defaults.
    CutJob job;
    job.plan = plan;
    writePlanPdf(job, path, texts);
}

QStringList writePlanSvgs(const Plan& plan, const QString& folder, const PlanTexts& texts) {
    CutJob job;
    job.plan = plan;
    return writePlanSvgs(job, folder, texts);
}

void writePlanPdf(const CutJob& job, const QString& path, const PlanTexts& texts) {
    const Plan& plan = job.plan;
    QSaveFile file(path);
    openForWriting(file);
    {
        QPdfWriter writer(&file);
        writer.setTitle(texts.title);
        writer.setCreator(QStringLiteral("Detalex"));
        // At 300 dpi, writer.width() and height() are device pixels: A4 landscape less the 10 mm
        // margins is 277 × 190 mm, about 3272 × 2244.
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer)) {
            fail(QStringLiteral("Cannot draw into"), path, QStringLiteral("no PDF painter"));
        }
        const QRectF page(0, 0, writer.width(), writer.height());
        drawSummary(painter, page, job, texts);
        // newPage() comes before each sheet rather than after it, so the summary stays on page 1
        // and no blank page trails the last sheet.
        for (const SheetPage& sheetPage : sheetPages(plan)) {
            writer.newPage();
            drawSheetPage(painter, page, job, sheetPage, texts, true);
        }
        painter.end();
    }
    commit(file);
}

QStringList writePlanSvgs(const CutJob& job, const QString& folder, const PlanTexts& texts) {
    const Plan& plan = job.plan;
    const QDir dir(folder);
    // This function does not create the folder; SvgWriter does that before it calls here.
    if (!dir.exists()) {
        fail(QStringLiteral("Cannot write into"), folder, QStringLiteral("no such folder"));
    }
    QStringList written;
    int number = 0;
    for (const SheetPage& page : sheetPages(plan)) {
        const Sheet& sheet = plan.boards[page.board].sheets[page.sheet];
        const QString path =
            dir.filePath(QStringLiteral("sheet-%1.svg").arg(++number, 3, 10, QLatin1Char('0')));
        // A drawing of the sheet's proportions, with room for the heading.
        const int width = 1400;
        // The drawing keeps the sheet's aspect ratio, e.g. a 2800 × 2070 sheet gives 1400 × 2070 /
        // 2800 = 1035, plus 140 for the heading, making 1175.
        const int height = static_cast<int>(width * sheet.width / sheet.length) + 140;
        QSaveFile file(path);
        openForWriting(file);
        {
            QSvgGenerator svg;
            svg.setOutputDevice(&file);
            svg.setSize(QSize(width, height));
            // A view box equal to the size makes one drawing unit one pixel of the SVG.
            svg.setViewBox(QRect(0, 0, width, height));
            svg.setTitle(texts.title);
            svg.setResolution(96);
            QPainter painter;
            if (!painter.begin(&svg)) {
                fail(QStringLiteral("Cannot draw into"), path, QStringLiteral("no SVG painter"));
            }
            drawSheetPage(painter, QRectF(10, 10, width - 20, height - 20), job, page, texts);
            painter.end();
        }
        commit(file);
        // Only committed files are listed; if a later sheet throws, the files already written stay
        // in the folder.
        written << path;
    }
    return written;
}

}  // namespace cutlist
