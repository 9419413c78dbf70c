/*
 * Test helper for the modal Edges dialog, to be created before the call that opens it. A
 * zero-interval timer keeps firing until the active modal widget is a visible EdgesDialog. It then
 * records the L1 choices, selects each side's band and clicks OK.
 */
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <array>

#include "EdgesDialog.h"
#include "Part.h"

namespace apptest {

// Sets the Edges dialog, once it shows, and presses OK.
class EdgesAnswerer {
public:
    explicit EdgesAnswerer(std::array<QString, kEdgeCount> sides) : mSides(std::move(sides)) {
        mTimer.setInterval(0);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { answer(); });
        mTimer.start();
    }
    QStringList offered;  // the choices of L1 as shown

private:
    void answer() {
        auto* dialog = qobject_cast<EdgesDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        mTimer.stop();
        for (int i = 0; i < dialog->sides[0]->count(); ++i) {
            offered << dialog->sides[0]->itemText(i);
        }
        for (std::size_t i = 0; i < kEdgeCount; ++i) {
            QComboBox* box = dialog->sides[i];
            // Items are matched by their data, with an empty string standing for no band; an
            // unmatched name gives index -1, which leaves the box with no selection.
            box->setCurrentIndex(mSides[i].isEmpty() ? box->findData(QString())
                                                     : box->findData(mSides[i]));
        }
        QTest::mouseClick(dialog->ok, Qt::LeftButton);
    }
    std::array<QString, kEdgeCount> mSides;
    QTimer mTimer;
};

}  // namespace apptest
