#pragma once

#include <QString>

#include <optional>

#include "PartRule.h"

// The thickness filter's settings, kept in the section "system" of
// setting.ini as the texts the settings dialog wrote: tol ("1" uses min and
// max), sloy (kept, not used), min and max (thicknesses in mm) and axes ("1"
// measures parts along their own axes). A key the file does not hold, or holds
// as "NON", is nothing.
struct ThicknessSettings {
    std::optional<QString> tol;
    std::optional<QString> sloy;
    std::optional<QString> min;
    std::optional<QString> max;
    std::optional<QString> axes;

    // Reads the five keys; a missing file holds none of them.
    [[nodiscard]] static ThicknessSettings load(const QString& path);
    // Writes tol, sloy, min, max and axes in this order, each that is set;
    // every other line of the file stays as it was. Throws
    // profile::ProfileError when the file cannot be written.
    void save(const QString& path) const;

    // The bounds of the scan: min and max when tol is 1, none otherwise. min
    // and max are converted whenever they are set, tol after them; a text
    // that is no number throws the conversion error.
    [[nodiscard]] ThicknessBounds bounds() const;
    // Whether axes is 1; a text that is no whole number throws.
    [[nodiscard]] bool measureAlongAxes() const;
};
