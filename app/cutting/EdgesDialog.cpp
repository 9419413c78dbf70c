/*
 * Shows and collects the edge bands of a group of parts. EdgesDialog builds one combo box per
 * side. Each box lists none, the bands from the settings and any band a chosen part holds that the
 * list lacks, plus a keep entry when the parts differ. A checkbox switches to the type's default
 * and disables the boxes. EdgePanel draws a part with its banded sides thick and is refreshed by
 * updatePanel whenever a box or the checkbox changes; choice() turns the boxes into an
 * EdgesChoice, whose applyTo gives each part its new edges.
 */
#include "EdgesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Edges.h"

namespace {

// The item data of the choices: a band's name, or one of these.
const QString kKeep = QStringLiteral("\x01keep");

}  // namespace

EdgePanel::EdgePanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("edgePanel"));
    setMinimumSize(180, 110);
}

void EdgePanel::setBanded(const std::array<bool, kEdgeCount>& banded) {
    mBanded = banded;
    update();
}

QSize EdgePanel::sizeHint() const {
    return {220, 130};
}

void EdgePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The panel is inset 34 px left and right and 22 px top and bottom, leaving room for the side
    // labels drawn outside it.
    const QRectF panel = QRectF(rect()).adjusted(34, 22, -34, -22);
    painter.fillRect(panel, QColor(0xE8, 0xDC, 0xC0));
    const auto side = [&](EdgeSide which, QPointF from, QPointF to, QPointF label) {
        // Banded sides are drawn 6 px wide in blue, the others 1 px wide in grey.
        const bool banded = mBanded[static_cast<std::size_t>(which)];
        painter.setPen(
            QPen(banded ? QColor(0x20, 0x50, 0xB0) : QColor(0x70, 0x70, 0x70), banded ? 6 : 1));
        painter.drawLine(from, to);
        painter.setPen(Qt::black);
        // The label box is 32 by 18 px, centred on the label point.
        painter.drawText(QRectF(label - QPointF(16, 9), QSizeF(32, 18)), Qt::AlignCenter,
                         sideName(which));
    };
    // L1 is the bottom edge and L2 the top one, both along the length; W1 and W2 are the left and
    // right edges.
    side(EdgeSide::L1, panel.bottomLeft(), panel.bottomRight(),
         {panel.center().x(), panel.bottom() + 11});
    side(EdgeSide::L2, panel.topLeft(), panel.topRight(), {panel.center().x(), panel.top() - 11});
    side(EdgeSide::W1, panel.topLeft(), panel.bottomLeft(),
         {panel.left() - 17, panel.center().y()});
    side(EdgeSide::W2, panel.topRight(), panel.bottomRight(),
         {panel.right() + 17, panel.center().y()});
}

PartEdges EdgesChoice::applyTo(const PartEdges& own, const PartEdges& typeDefaultEdges) const {
    // The type's default replaces all four sides, whatever the boxes hold.
    if (typeDefault) {
        return typeDefaultEdges;
    }
    PartEdges edges = own;
    for (std::size_t i = 0; i < kEdgeCount; ++i) {
        // An unset side keeps the part's own band. A set side replaces it even with an empty name,
        // so choosing none removes the band.
        if (sides[i]) {
            edges[i] = *sides[i];
        }
    }
    return edges;
}

EdgesDialog::EdgesDialog(const QStringList& bands, const std::vector<PartEdges>& chosen,
                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("EdgesDialog"));
    setWindowTitle(QStringLiteral("Edges"));
    auto* form = new QFormLayout;
    for (std::size_t i = 0; i < kEdgeCount; ++i) {
        const EdgeSide which = static_cast<EdgeSide>(i);
        auto* box = new QComboBox(this);
        box->setObjectName(sideName(which));
        QStringList held;
        // held gathers the distinct values this side has across the chosen parts, with an empty
        // value meaning no band.
        for (const PartEdges& edges : chosen) {
            if (!held.contains(edges[i])) {
                held << edges[i];
            }
        }
        // The keep entry appears only when the parts differ, and it comes first so that index 0
        // selects it.
        if (held.size() > 1) {
            box->addItem(QStringLiteral("(keep each part's own)"), kKeep);
        }
        box->addItem(QStringLiteral("(none)"), QString());
        for (const QString& band : bands) {
            box->addItem(band, band);
        }
        for (const QString& name : held) {
            // A band a part already holds but the list lacks is still offered, so opening the
            // dialog and pressing OK leaves that band unchanged.
            if (!name.isEmpty() && !bands.contains(name)) {
                box->addItem(name + QStringLiteral(" (not in the list)"), name);
            }
        }
        // With one shared value, its entry is selected, an empty value picking "(none)". Otherwise
        // index 0 is chosen: the keep entry, or "(none)" when no part is given.
        box->setCurrentIndex(held.size() == 1 ? box->findData(held[0]) : 0);
        connect(box, &QComboBox::currentIndexChanged, this, &EdgesDialog::updatePanel);
        sides[i] = box;
        const bool along = which == EdgeSide::L1 || which == EdgeSide::L2;
        form->addRow(sideName(which) + (along ? QStringLiteral(" (along the length)")
                                              : QStringLiteral(" (along the width)")),
                     box);
    }
    typeDefault = new QCheckBox(QStringLiteral("As the type's default"), this);
    typeDefault->setObjectName(QStringLiteral("typeDefault"));
    // Ticking the box disables the combo boxes, since applyTo then ignores them.
    connect(typeDefault, &QCheckBox::toggled, this, [this](bool on) {
        for (QComboBox* box : sides) {
            box->setEnabled(!on);
        }
        updatePanel();
    });
    panel = new EdgePanel(this);

    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* top = new QHBoxLayout;
    top->addWidget(panel, 1);
    top->addLayout(form);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(typeDefault);
    layout->addLayout(buttons);
    // Called once here so the panel shows the starting boxes before any signal fires.
    updatePanel();
}

EdgesChoice EdgesDialog::choice() const {
    EdgesChoice choice;
    choice.typeDefault = typeDefault->isChecked();
    for (std::size_t i = 0; i < kEdgeCount; ++i) {
        const QString data = sides[i]->currentData().toString();
        // kKeep leaves the side unset. Any other data sets the side, the empty none entry
        // included.
        if (data != kKeep) {
            choice.sides[i] = data;
        }
    }
    return choice;
}

void EdgesDialog::updatePanel() {
    std::array<bool, kEdgeCount> banded{};
    for (std::size_t i = 0; i < kEdgeCount; ++i) {
        const QString data = sides[i]->currentData().toString();
        // While the type default is ticked the panel shows no bands, since the dialog does not
        // hold any type's defaults.
        banded[i] = !typeDefault->isChecked() && !data.isEmpty() && data != kKeep;
    }
    panel->setBanded(banded);
}
