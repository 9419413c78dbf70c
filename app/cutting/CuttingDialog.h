#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

struct CuttingTexts;

// The settings of the cutting plan: the default stock sheet, kerf, trim and
// stages, a sheet size for each board (material and thickness) that differs,
// the part types with grain, the part types offered, the edge bands and the
// default edges of each part type. Every showing reads setting.ini afresh;
// Apply checks every value first and writes nothing when one is wrong.
class CuttingDialog : public QDialog {
    Q_OBJECT
public:
    explicit CuttingDialog(QWidget* parent = nullptr);

    QLineEdit* sheet;
    QLineEdit* kerf;
    QLineEdit* trim;
    QLineEdit* stages;
    QTableWidget* boards;
    QPushButton* addBoard;
    QPushButton* removeBoard;
    QLineEdit* grain;
    QLineEdit* types;
    QTableWidget* bands;
    QLineEdit* bandAllowance;
    QLineEdit* bandOverlength;
    QTableWidget* typeEdges;
    QPushButton* apply;
    QPushButton* cancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void applyClick();
    void fill(const CuttingTexts& texts);
    [[nodiscard]] CuttingTexts texts() const;
    void showError(const QString& text);
};
