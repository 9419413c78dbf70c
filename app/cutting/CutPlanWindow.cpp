/*
 * Shows a cutting plan as pages in a window of its own. Page 0 is a summary, and each later page
 * is one entry of the sheet pages made from the plan, so there is always one more page than sheet
 * pages. PlanPageView holds a reference to the window and asks it for the zoom, the current page
 * and the drawing on every paint. The window resizes the view on each zoom change and repaints it
 * through updateControls. setPlan replaces the plan and its pages and returns to the summary,
 * while markOutOfDate only shows the bar whose button emits planAgainRequested.
 */
#include "CutPlanWindow.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "Application.h"
#include "PlanDrawing.h"
#include "PlanExport.h"

namespace {

// A page at zoom 1: A4 landscape at the screen's usual 96 dots an inch.
constexpr QSizeF kPageSize(1123, 794);
// setZoom clamps to these bounds. Zoom-in multiplies by kZoomStep and zoom-out divides by it, so
// from 1 nine zoom-ins give about 7.45 and a tenth (about 9.31) is clamped to 8. Seven zoom-outs
// (about 0.21) are clamped to 0.25.
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 8;
constexpr double kZoomStep = 1.25;
// The white border of a page on the screen, at zoom 1.
constexpr double kPageMargin = 24;

// Makes a flat tool button owned by parent, with its object name set from name so the button can
// be looked up by it.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// The current page at the window's zoom.
class PlanPageView : public QWidget {
public:
    // Keeps a reference to the window, so it must not outlive it. It is made by the window and
    // lives inside its widget tree.
    explicit PlanPageView(const CutPlanWindow& window, QWidget* parent)
        : QWidget(parent), mWindow(window) {
        setObjectName(QStringLiteral("page"));
        // paintEvent fills every pixel white first, so Qt need not clear the background before
        // painting.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Fixes the view to the page size at the current zoom, so the scroll area shows scroll bars
    // once the page outgrows the viewport. At zoom 0.5, 1123x794 becomes 562x397, because toSize
    // rounds 561.5 up.
    void updateSize() {
        setFixedSize((kPageSize * mWindow.zoom()).toSize());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        // The margin scales with the zoom, so at zoom 2 the drawing starts 48 pixels in from each
        // edge and the border stays the same share of the page.
        const double margin = kPageMargin * mWindow.zoom();
        mWindow.drawPage(painter, QRectF(rect()).adjusted(margin, margin, -margin, -margin),
                         mWindow.currentPage());
    }

private:
    const CutPlanWindow& mWindow;
};

// Every widget gets an object name so it can be found by name. The view size and the control
// states are set last because both read mZoom and mPage, which start at 1 and 0.
CutPlanWindow::CutPlanWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("CutPlanWindow"));
    setWindowTitle(QStringLiteral("Cutting plan - Detalex"));

    previous = toolButton(this, "previous", QStringLiteral("◀"), QStringLiteral("Previous page"));
    next = toolButton(this, "next", QStringLiteral("▶"), QStringLiteral("Next page"));
    pageLabel = new QLabel(this);
    pageLabel->setObjectName(QStringLiteral("pageLabel"));
    zoomOutButton = toolButton(this, "zoomOut", QStringLiteral("−"), QStringLiteral("Zoom out"));
    zoomInButton = toolButton(this, "zoomIn", QStringLiteral("+"), QStringLiteral("Zoom in"));
    fitButton = toolButton(this, "fit", QStringLiteral("Fit"), QStringLiteral("Whole page"));
    printButton = toolButton(this, "print", QStringLiteral("Print..."), QStringLiteral("Print"));
    pdfButton = toolButton(this, "pdf", QStringLiteral("PDF..."), QStringLiteral("Export to PDF"));
    svgButton = toolButton(this, "svg", QStringLiteral("SVG..."),
                           QStringLiteral("Export to SVG, one file per sheet"));

    auto* bar = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{previous, pageLabel, next}) {
        bar->addWidget(widget);
    }
    bar->addSpacing(16);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{zoomOutButton, zoomInButton, fitButton}) {
        bar->addWidget(widget);
    }
    // The stretch pushes the print and export buttons to the far end of the bar.
    bar->addStretch();
    for (QWidget* widget : std::initializer_list<QWidget*>{printButton, pdfButton, svgButton}) {
        bar->addWidget(widget);
    }

    leftOutLabel = new QLabel(this);
    leftOutLabel->setObjectName(QStringLiteral("leftOut"));
    leftOutLabel->setWordWrap(true);
    QPalette palette = leftOutLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    leftOutLabel->setPalette(palette);

    staleBar = new QWidget(this);
    staleBar->setObjectName(QStringLiteral("staleBar"));
    staleBar->setAutoFillBackground(true);
    QPalette stalePalette = staleBar->palette();
    stalePalette.setColor(QPalette::Window, QColor(0xFF, 0xF0, 0xC0));
    staleBar->setPalette(stalePalette);
    staleLabel = new QLabel(QStringLiteral("The parts list has changed since this plan was made."),
                            staleBar);
    staleLabel->setObjectName(QStringLiteral("staleLabel"));
    planAgainButton = new QPushButton(QStringLiteral("Plan again"), staleBar);
    planAgainButton->setObjectName(QStringLiteral("planAgain"));
    auto* staleLayout = new QHBoxLayout(staleBar);
    staleLayout->setContentsMargins(6, 3, 6, 3);
    staleLayout->addWidget(staleLabel, 1);
    staleLayout->addWidget(planAgainButton);
    // Hidden until markOutOfDate; setPlan hides it again.
    staleBar->hide();
    // The button only emits the window's signal; making a new plan is left to whatever is
    // connected to it.
    connect(planAgainButton, &QPushButton::clicked, this, &CutPlanWindow::planAgainRequested);

    mView = new PlanPageView(*this, this);
    mScroll = new QScrollArea(this);
    mScroll->setObjectName(QStringLiteral("scroll"));
    // The view is the scroll area's content; the centre alignment keeps a page smaller than the
    // viewport in the middle.
    mScroll->setWidget(mView);
    mScroll->setAlignment(Qt::AlignCenter);
    mScroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(staleBar);
    layout->addWidget(leftOutLabel);
    layout->addWidget(mScroll, 1);

    connect(previous, &QToolButton::clicked, this, &CutPlanWindow::previousPage);
    connect(next, &QToolButton::clicked, this, &CutPlanWindow::nextPage);
    connect(zoomInButton, &QToolButton::clicked, this, &CutPlanWindow::zoomIn);
    connect(zoomOutButton, &QToolButton::clicked, this, &CutPlanWindow::zoomOut);
    connect(fitButton, &QToolButton::clicked, this, &CutPlanWindow::zoomToFit);
    // The output commands can throw (printTo throws when the painter cannot start), so they run
    // through runReportingErrors. Paging and zoom are connected directly.
    connect(printButton, &QToolButton::clicked, this,
            [this] { runReportingErrors([this] { printClick(); }); });
    connect(pdfButton, &QToolButton::clicked, this,
            [this] { runReportingErrors([this] { pdfClick(); }); });
    connect(svgButton, &QToolButton::clicked, this,
            [this] { runReportingErrors([this] { svgClick(); }); });

    resize(960, 720);
    // The view needs a size before the first show. The starting zoom itself comes from zoomToWidth
    // on the first showEvent.
    mView->updateSize();
    updateControls();
}

CutPlanWindow::~CutPlanWindow() = default;

// The pages are recomputed from the new plan. The leftOut rows become one dark-red line such as
// "Not in the plan: A; B.", hidden when there are none, and the stale flag and bar are cleared.
// The page goes back to 0, which always exists because of the summary; the zoom is kept.
void CutPlanWindow::setPlan(cutlist::Plan plan, const QStringList& leftOut) {
    mPlan = std::move(plan);
    mPages = cutlist::sheetPages(mPlan);
    leftOutLabel->setText(leftOut.isEmpty()
                              ? QString()
                              : QStringLiteral("Not in the plan: ") +
                                    leftOut.join(QStringLiteral("; ")) + QLatin1Char('.'));
    leftOutLabel->setVisible(!leftOut.isEmpty());
    mOutOfDate = false;
    staleBar->hide();
    mPage = 0;
    updateControls();
}

void CutPlanWindow::markOutOfDate() {
    mOutOfDate = true;
    staleBar->show();
}

int CutPlanWindow::pageCount() const {
    // The summary plus one per sheet page: three sheet pages give 4 pages, numbered 0 to 3.
    return 1 + static_cast<int>(mPages.size());
}

void CutPlanWindow::showPage(int page) {
    // Out-of-range requests are clamped, so nextPage on the last page and previousPage on the
    // summary leave the page as it is.
    mPage = std::clamp(page, 0, pageCount() - 1);
    updateControls();
}

void CutPlanWindow::nextPage() {
    showPage(mPage + 1);
}

void CutPlanWindow::previousPage() {
    showPage(mPage - 1);
}

void CutPlanWindow::setZoom(double zoom) {
    mZoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    mView->updateSize();
    updateControls();
}

void CutPlanWindow::zoomIn() {
    setZoom(mZoom * kZoomStep);
}

void CutPlanWindow::zoomOut() {
    setZoom(mZoom / kZoomStep);
}

void CutPlanWindow::zoomToFit() {
    // Uses the viewport as it is now, which is smaller while scroll bars show. The smaller ratio
    // makes the whole page fit: a 900x600 viewport gives min(0.80, 0.76), so about 0.76.
    const QSize room = mScroll->viewport()->size();
    setZoom(std::min(room.width() / kPageSize.width(), room.height() / kPageSize.height()));
}

void CutPlanWindow::zoomToWidth() {
    // The room without scroll bars, less the vertical one that a page as wide
    // gets whenever it is taller than the room, or the room shrinks later
    // (the out-of-date bar): the width never needs the horizontal one.
    const int room =
        mScroll->maximumViewportSize().width() - mScroll->verticalScrollBar()->sizeHint().width();
    // A 1000-pixel room gives 1000 / 1123, about 0.89.
    setZoom(room / kPageSize.width());
}

void CutPlanWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show sets the zoom, so hiding and showing the window again keeps the user's
    // zoom. The layout is activated first so the scroll area already has its final size when
    // zoomToWidth measures it.
    if (!mShownBefore) {
        mShownBefore = true;
        layout()->activate();
        zoomToWidth();
    }
}

void CutPlanWindow::drawPage(QPainter& painter, const QRectF& target, int page) const {
    // Page 0 or below is the summary, and page n is mPages[n-1], so callers must keep page below
    // pageCount().
    if (page <= 0) {
        cutlist::drawSummary(painter, target, mPlan);
    } else {
        cutlist::drawSheetPage(painter, target, mPlan, mPages[static_cast<std::size_t>(page - 1)]);
    }
}

void CutPlanWindow::printTo(QPrinter& printer) const {
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    // A painter that cannot start becomes an exception naming the printer.
    if (!painter.begin(&printer)) {
        throw std::runtime_error(
            QStringLiteral("Cannot print to \"%1\".").arg(printer.printerName()).toStdString());
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // Each page fills the printer's paintable width and height in its device units, without the
    // screen's white margin.
    const QRectF target(QPointF(0, 0), QSizeF(printer.width(), printer.height()));
    for (int page = 0; page < pageCount(); ++page) {
        // newPage comes between pages, not before the first, so the output has no blank leading
        // sheet.
        if (page > 0) {
            printer.newPage();
        }
        drawPage(painter, target, page);
    }
}

void CutPlanWindow::exportPdf(const QString& path) const {
    cutlist::writePlanPdf(mPlan, path);
}

QStringList CutPlanWindow::exportSvg(const QString& folder) const {
    return cutlist::writePlanSvgs(mPlan, folder);
}

void CutPlanWindow::printClick() {
    // HighResolution draws at the printer's own resolution instead of the screen's.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    // Printing happens only when the user accepts the dialog; cancelling does nothing.
    if (dialog.exec() == QDialog::Accepted) {
        printTo(printer);
    }
}

void CutPlanWindow::pdfClick() {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export the cutting plan to PDF"), QStringLiteral("cutting-plan.pdf"),
        QStringLiteral("PDF files (*.pdf)"));
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty()) {
        exportPdf(path);
    }
}

void CutPlanWindow::svgClick() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Export the cutting plan to SVG: choose a folder"));
    // An empty folder means the folder dialog was cancelled.
    if (!folder.isEmpty()) {
        exportSvg(folder);
    }
}

void CutPlanWindow::keyPressEvent(QKeyEvent* event) {
    // PageDown and PageUp change the page, and + and − zoom. Any other key goes to QWidget so its
    // default handling still runs.
    switch (event->key()) {
        case Qt::Key_PageDown:
            nextPage();
            return;
        case Qt::Key_PageUp:
            previousPage();
            return;
        case Qt::Key_Plus:
            zoomIn();
            return;
        case Qt::Key_Minus:
            zoomOut();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void CutPlanWindow::updateControls() {
    // mPage is shown one-based, so mPage 2 of 4 pages reads "Page 3 of 4", and page 0 is labelled
    // as the summary.
    pageLabel->setText(mPage == 0
                           ? QStringLiteral("Summary, page 1 of %1").arg(pageCount())
                           : QStringLiteral("Page %1 of %2").arg(mPage + 1).arg(pageCount()));
    previous->setEnabled(mPage > 0);
    next->setEnabled(mPage + 1 < pageCount());
    // setZoom clamps to the bounds exactly, so at either limit mZoom equals it and that button
    // turns off.
    zoomInButton->setEnabled(mZoom < kMaxZoom);
    zoomOutButton->setEnabled(mZoom > kMinZoom);
    // Repaints the view, which reads the page and the zoom while painting.
    mView->update();
}
