/*
 * Builds the About dialog by hand at fixed pixel positions: a raised panel holding the name, the
 * version, and a read-only description memo between two rules, plus an OK button that accepts. The
 * memo's font is shrunk until its first line fits, and each non-spontaneous show centres the box
 * over its parent.
 */
#include "U_about.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextDocument>

namespace {
QFrame* horizontalRule(QWidget* parent, int top) {
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(8, top, 305, 4);
    return rule;
}
}  // namespace

TAbout::TAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About"));
    // A dialog border with only the system-menu (close) button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(338, 328);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);
    panel->setGeometry(8, 8, 321, 273);

    auto* productName = new QLabel(QStringLiteral("Detalex"), panel);
    productName->setObjectName(QStringLiteral("ProductName"));
    QFont big(QStringLiteral("MS Sans Serif"));
    big.setPixelSize(24);
    big.setBold(true);
    productName->setFont(big);
    productName->setGeometry(8, 8, 150, 32);

    auto* version = new QLabel(QStringLiteral("Version 1.0,  may 2005"), panel);
    version->setObjectName(QStringLiteral("Version"));
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    version->setGeometry(160, 16, 153, 20);

    horizontalRule(panel, 48);

    auto* memo = new QPlainTextEdit(panel);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setGeometry(8, 60, 305, 97);
    memo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #c0c0c0; }"));
    memo->setPlainText(
        QStringLiteral("The program is intended to operate with objects of drawing \n"
                       "AutoCad:\n"
                       "\n"
                       "   1. Formation of the list of objects with dimensions\n"
                       "   2. The setting of the name to objects \n"
                       "   3. Support of export in Excel"));
    // The lines are laid out for an 8-point font; where the stand-in font is
    // wider, a smaller size keeps each line on one line of the memo.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The usable text width is the memo's 305 pixels less both frame edges, both document margins
    // and two more pixels.
    const int room = memo->width() - 2 * memo->frameWidth() -
                     2 * static_cast<int>(memo->document()->documentMargin()) - 2;
    QFont memoFont = memo->font();
    const QString longest = memo->document()->firstBlock().text();
    // Steps down by half a point until the first line fits or the size reaches 6. For example,
    // from 8 it tries 7.5, 7 and 6.5, then stops at 6 even if the line is still wider.
    while (memoFont.pointSizeF() > 6 && QFontMetrics(memoFont).horizontalAdvance(longest) > room) {
        memoFont.setPointSizeF(memoFont.pointSizeF() - 0.5);
    }
    memo->setFont(memoFont);

    horizontalRule(panel, 168);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Centred in the 338-pixel dialog: (338 - 75) / 2 = 131.
    OKButton->setGeometry((338 - 75) / 2, 291, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAbout::OKButtonClick);
}

void TAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows made by the program are centred, not those the window system sends, such as on
    // restoring from minimised. Without a parent the position is left as it is.
    if (parentWidget() != nullptr && !event->spontaneous()) {
        move(parentWidget()->frameGeometry().center() - rect().center());
    }
}

void TAbout::OKButtonClick() {
    accept();
}
