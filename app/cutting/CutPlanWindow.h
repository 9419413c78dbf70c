#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

#include "CutJob.h"
#include "CutPlan.h"
#include "SheetPages.h"

namespace cutlist {
class PlanWriter;
}

class QLabel;
class QMenu;
class QPainter;
class QPushButton;
class QPrinter;
class QScrollArea;
class QToolButton;

class PlanPageView;

// The cutting plan in a window of its own: a summary page, then one page per
// group of identical sheets, drawn to scale with finished and cut sizes,
// banded edges, part, sheet and cut numbers; zoom, paging, printing, and an
// Export menu with one command per plan writer. The pages are those of the
// PDF export. The status line shows the estimate where prices are set.
class CutPlanWindow : public QWidget {
    Q_OBJECT
public:
    explicit CutPlanWindow(QWidget* parent = nullptr);
    ~CutPlanWindow() override;

    // Shows a new plan from its summary page. leftOut: the table's rows that
    // are not in the plan, with why. The plan is current until
    // markOutOfDate().
    void setJob(cutlist::CutJob job, const QStringList& leftOut);
    // The same for a plan without its parts' rows.
    void setPlan(cutlist::Plan plan, const QStringList& leftOut);
    // The parts list changed after the plan was made: a bar over the plan
    // says so and offers "Plan again", which emits planAgainRequested.
    void markOutOfDate();
    [[nodiscard]] bool outOfDate() const { return mOutOfDate; }
    [[nodiscard]] const cutlist::Plan& plan() const { return mJob.plan; }
    [[nodiscard]] const cutlist::CutJob& job() const { return mJob; }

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
    // Writes the plan with writer to path, a folder for a writer into one.
    // Throws cutlist::ExportError naming the path and the reason.
    void exportWith(const cutlist::PlanWriter& writer, const QString& path) const;
    void exportPdf(const QString& path) const;
    QStringList exportSvg(const QString& folder) const;

    // The commands behind the window's buttons and menu: they ask for the
    // printer, the file or the folder first. A writer that has nothing to
    // write says why instead, and no file is asked for or made.
    void printClick();
    void exportClick(const cutlist::PlanWriter& writer);

    // Asks where a writer's output goes; empty when the user cancels. A
    // file dialog unless a test sets its own.
    using PathChooser = std::function<QString(const cutlist::PlanWriter&)>;
    void setPathChooser(PathChooser chooser) { mChoosePath = std::move(chooser); }

    QToolButton* previous;
    QToolButton* next;
    QLabel* pageLabel;
    QToolButton* zoomInButton;
    QToolButton* zoomOutButton;
    QToolButton* fitButton;
    QToolButton* printButton;
    // "Export" with its menu: one action per writer, named
    // "export-" + the writer's name, in the writers' order.
    QToolButton* exportButton;
    QMenu* exportMenu;
    QLabel* leftOutLabel;
    // The estimate's total; hidden while the job sets no price.
    QLabel* statusLabel;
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
    [[nodiscard]] QString askPath(const cutlist::PlanWriter& writer);

    cutlist::CutJob mJob;
    PathChooser mChoosePath;
    std::vector<cutlist::SheetPage> mPages;
    int mPage = 0;
    double mZoom = 1;
    bool mOutOfDate = false;
    bool mShownBefore = false;
    QScrollArea* mScroll;
    PlanPageView* mView;
};
