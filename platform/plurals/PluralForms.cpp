#include "PluralForms.h"

#include <QCoreApplication>
#include <QTranslator>

#include <stdexcept>

namespace plurals {

void installPluralForms() {
    // Lives as long as the program: the application keeps a pointer to it.
    static QTranslator* installed = nullptr;
    if (installed != nullptr) {
        return;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/plurals/plurals_en.qm"))) {
        delete translator;
        throw std::runtime_error("The plural forms :/plurals/plurals_en.qm cannot be loaded.");
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

}  // namespace plurals
