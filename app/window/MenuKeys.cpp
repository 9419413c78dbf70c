/*
 * Gives menu captions access keys, and makes the menu bar reachable from the keyboard by a lone
 * Alt and by F10.
 */
#include "MenuKeys.h"

#include <QAction>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>

namespace {

// The application's style, but with the menu bar reachable by a lone Alt.
class AltKeyStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

QString withAccessKey(const QString& caption, QString& taken) {
    // Letters are compared lower-cased, so 'E' and 'e' count as one key. For example, with taken
    // "ce", "Clear grain" skips C and becomes "C&lear grain", leaving taken as "cel". A caption
    // with no free letter or digit comes back unmarked.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar letter = caption[i].toLower();
        if (letter.isLetterOrNumber() && !taken.contains(letter)) {
            taken += letter;
            QString marked = caption;
            marked.insert(i, u'&');
            return marked;
        }
    }
    return caption;
}

void installMenuKeys(QMenuBar& bar) {
    auto* style = new AltKeyStyle;
    // Parented to the bar, the style is deleted along with it.
    style->setParent(&bar);
    bar.setStyle(style);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar.window());
    f10->setContext(Qt::WindowShortcut);
    QObject::connect(f10, &QShortcut::activated, &bar, [&bar] {
        const QList<QAction*> menus = bar.actions();
        if (!menus.isEmpty()) {
            bar.setActiveAction(menus.first());
        }
    });
}
