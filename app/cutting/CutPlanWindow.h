#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

#include "CutPlan.h"
#include "SheetPages.h"

class QLabel;
class QPainter;
class QPushButton;
class QPrinter;
class QScrollArea;
class QToolButton;

class PlanPageView;

// The cutting plan in a window of its own: a summary page, then one page per
// group of identical sheets, drawn to scale; zoom, paging, printing and the
// PDF and SVG exports. The pages are those of the PDF export.
class CutPlanWindow : public QWidget {
    Q_OBJECT
public:
    explicit CutPlanWindow(QWidget* parent = nullptr);
    ~CutPlanWindow() override;

    // Shows a new plan from its summary page. leftOut: the table's rows that
    // are not in the plan, with why. The plan is current until
    // markOutOfDate().
    void setPlan(cutlist::Plan plan, const QStringList& leftOut);
    // The parts list changed after the plan was made: a bar over the plan
    // says so and offers "Plan again", which emits planAgainRequested.
    void markOutOfDate();
    [[nodiscard]] bool outOfDate() const { return mOutOfDate; }
    [[nodiscard]] const cutlist::Plan& plan() const { return mPlan; }

    [[nodiscard]] int pageCount() const;
    [[nodiscard]] int currentPage() const { return mPage; }  // 0 is the summary
    void showPage(int page);
    void nextPage();
    void previousPage();

    [[nodiscard]] double zoom() const { return mZoom; }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    // The zoom at which the whole page fits the window.
    void zoomToFit();
    // The zoom at which the page's width fills the window; a new window
    // opens so.
    void zoomToWidth();

    // Draws page `page` into target.
    void drawPage(QPainter& painter, const QRectF& target, int page) const;
    // Every page, one per printer page.
    void printTo(QPrinter& printer) const;
    void exportPdf(const QString& path) const;
    QStringList exportSvg(const QString& folder) const;

    // The commands behind the window's buttons: they ask for the printer, the
    // file or the folder first.
    void printClick();
    void pdfClick();
    void svgClick();

    QToolButton* previous;
    QToolButton* next;
    QLabel* pageLabel;
    QToolButton* zoomInButton;
    QToolButton* zoomOutButton;
    QToolButton* fitButton;
    QToolButton* printButton;
    QToolButton* pdfButton;
    QToolButton* svgButton;
    QLabel* leftOutLabel;
    QWidget* staleBar;
    QLabel* staleLabel;
    QPushButton* planAgainButton;

signals:
    void planAgainRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateControls();

    cutlist::Plan mPlan;
    std::vector<cutlist::SheetPage> mPages;
    int mPage = 0;
    double mZoom = 1;
    bool mOutOfDate = false;
    bool mShownBefore = false;
    QScrollArea* mScroll;
    PlanPageView* mView;
};
