/*
 * Loads the host's translations from the embedded resource and installs them into the running
 * application, at most once per process. A call made before the application exists, or one whose
 * load or install fails, installs nothing, and a later call tries again.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace cadhost {

void installTranslations() {
    static QTranslator* installed = nullptr;
    if (installed || !QCoreApplication::instance()) {
        return;
    }
    // Parented to the application, the installed translator lives as long as the application does.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral(":/cadhost/i18n/cadhost_en.qm")) &&
        QCoreApplication::installTranslator(translator)) {
        installed = translator;
    } else {
        delete translator;
    }
}

}  // namespace cadhost
