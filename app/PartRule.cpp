#include "PartRule.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Profile.h"

namespace {
const QString kNotSet = QStringLiteral("NON");

[[noreturn]] void conversionError(const char* form, const QString& text) {
    throw std::runtime_error(QString::fromLatin1(form).arg(text).toStdString());
}
}  // namespace

double textToFloat(const QString& text) {
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        conversionError("'%1' is not a valid floating point value", text);
    }
    return value;
}

int textToInteger(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok) {
        conversionError("'%1' is not a valid integer value", text);
    }
    return value;
}

ThicknessBounds readThicknessBounds(const QString& settingsPath) {
    const QString section = QStringLiteral("system");
    const QString minText =
        profile::readString(settingsPath, section, QStringLiteral("min"), kNotSet);
    const QString maxText =
        profile::readString(settingsPath, section, QStringLiteral("max"), kNotSet);
    const QString tolText =
        profile::readString(settingsPath, section, QStringLiteral("tol"), kNotSet);

    ThicknessBounds candidates;
    if (minText != kNotSet) {
        candidates.lower = textToFloat(minText);
    }
    if (maxText != kNotSet) {
        candidates.upper = textToFloat(maxText);
    }
    if (tolText != kNotSet && textToInteger(tolText) == 1) {
        return candidates;
    }
    return ThicknessBounds{};
}

std::optional<PartSize> partSize(const std::array<double, 3>& lower,
                                 const std::array<double, 3>& upper,
                                 const ThicknessBounds& bounds) {
    std::array<double, 3> extents{};
    for (std::size_t i = 0; i < 3; ++i) {
        extents[i] = std::fabs(lower[i] - upper[i]);
    }
    const bool anyBelow =
        std::any_of(extents.begin(), extents.end(), [&](double e) { return e < bounds.lower; });
    const bool allAbove =
        std::all_of(extents.begin(), extents.end(), [&](double e) { return e > bounds.upper; });
    if (anyBelow || allAbove) {
        return std::nullopt;
    }
    std::sort(extents.begin(), extents.end());
    // nearbyint rounds halves to the even neighbour in the default mode.
    return PartSize{std::nearbyint(extents[2]), std::nearbyint(extents[1]),
                    std::nearbyint(extents[0])};
}
