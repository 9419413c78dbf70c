#include "SettingValues.h"

#include <QLocale>

#include <cmath>
#include <stdexcept>

#include "AppPaths.h"

namespace {
[[noreturn]] void conversionError(const char* form, const QString& text) {
    throw std::runtime_error(QString::fromLatin1(form).arg(text).toStdString());
}
}  // namespace

QString settingsPath() {
    return dataFolder() + QStringLiteral("setting.ini");
}

std::optional<double> decimalNumber(const QString& text) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString decimalText(double value) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

double textToFloat(const QString& text) {
    const auto value = decimalNumber(text);
    if (!value) {
        conversionError("'%1' is not a valid floating point value", text);
    }
    return *value;
}

int textToInteger(const QString& text) {
    const auto value = wholeNumber(text);
    if (!value) {
        conversionError("'%1' is not a valid integer value", text);
    }
    return *value;
}
