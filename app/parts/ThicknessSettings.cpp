/*
 * Reads and writes the thickness filter's keys in the section "system" of a profile file through
 * one table of key names and member pointers, so load and save visit the same keys in the same
 * order. bounds() and measureAlongAxes() convert the kept texts only when they are asked.
 */
#include "ThicknessSettings.h"

#include <array>

#include "Profile.h"
#include "SettingValues.h"

namespace {

const QString kSection = QStringLiteral("system");

// The keys in the order they are written.
struct Key {
    const char* name;
    std::optional<QString> ThicknessSettings::*value;
};
// Each entry pairs a key name with the member it fills, and save writes in this order.
constexpr std::array<Key, 5> kKeys{{{"tol", &ThicknessSettings::tol},
                                    {"sloy", &ThicknessSettings::sloy},
                                    {"min", &ThicknessSettings::min},
                                    {"max", &ThicknessSettings::max},
                                    {"axes", &ThicknessSettings::axes}}};

}  // namespace

ThicknessSettings ThicknessSettings::load(const QString& path) {
    ThicknessSettings settings;
    for (const Key& key : kKeys) {
        const QString text =
            profile::readString(path, kSection, QString::fromLatin1(key.name), kNotSet);
        // A key that reads back as kNotSet, because it is absent or holds that text, leaves its
        // member empty.
        if (text != kNotSet) {
            settings.*key.value = text;
        }
    }
    return settings;
}

void ThicknessSettings::save(const QString& path) const {
    for (const Key& key : kKeys) {
        // Unset members are skipped, so the file's existing line for such a key is neither written
        // nor removed.
        if (const std::optional<QString>& text = this->*key.value) {
            profile::writeString(path, kSection, QString::fromLatin1(key.name), *text);
        }
    }
}

ThicknessBounds ThicknessSettings::bounds() const {
    ThicknessBounds candidates;
    if (min) {
        candidates.lower = textToFloat(*min);
    }
    if (max) {
        candidates.upper = textToFloat(*max);
    }
    // With tol "0", min "16" and max "18", both sizes are still converted, and then empty bounds
    // are returned.
    if (tol && textToInteger(*tol) == 1) {
        return candidates;
    }
    return ThicknessBounds{};
}

bool ThicknessSettings::measureAlongAxes() const {
    return axes && textToInteger(*axes) == 1;
}
