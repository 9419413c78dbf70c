#include "PartAxes.h"

#include "PartRule.h"
#include "Profile.h"

bool readMeasureAlongAxes(const QString& settingsPath) {
    const QString notSet = QStringLiteral("NON");
    const QString text =
        profile::readString(settingsPath, QStringLiteral("system"), kAxesKey, notSet);
    return text != notSet && textToInteger(text) == 1;
}
