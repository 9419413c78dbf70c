#pragma once

#include <QDialog>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

#include "Part.h"

class QCheckBox;
class QComboBox;
class QPushButton;

// A small drawing of a panel that shows which edge is which: L1 along the
// bottom, L2 along the top, W1 on the left, W2 on the right, a banded edge
// drawn thick.
class EdgePanel : public QWidget {
    Q_OBJECT
public:
    explicit EdgePanel(QWidget* parent = nullptr);
    void setBanded(const std::array<bool, kEdgeCount>& banded);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<bool, kEdgeCount> mBanded{};
};

// What the Edges dialog asks for: each part's type default, or for each side
// a band (empty for none) or nothing to keep each part's own.
struct EdgesChoice {
    bool typeDefault = false;
    std::array<std::optional<QString>, kEdgeCount> sides;

    // The edges a part gets by this choice.
    [[nodiscard]] PartEdges applyTo(const PartEdges& own, const PartEdges& typeDefaultEdges) const;
};

// "Edges…": four choices, one per side, offering "none" and the bands of the
// list, and a name the chosen parts hold that the list lacks, marked; a side
// on which the parts differ offers to keep each one's own.
class EdgesDialog : public QDialog {
    Q_OBJECT
public:
    EdgesDialog(const QStringList& bands, const std::vector<PartEdges>& chosen,
                QWidget* parent = nullptr);

    [[nodiscard]] EdgesChoice choice() const;

    std::array<QComboBox*, kEdgeCount> sides{};
    QCheckBox* typeDefault = nullptr;
    EdgePanel* panel = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;

private:
    void updatePanel();
};
