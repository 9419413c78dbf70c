#pragma once

#include <QString>

#include <array>
#include <optional>

// The thickness filter of a scan: the smallest extent of a part must lie
// between the two bounds, both included.
struct ThicknessBounds {
    double lower = 0;
    double upper = 99999.0;
};

// Reads the bounds from setting.ini (section "system"): tol = 1 uses min and
// max, any other whole number or no tol gives 0 and 99999.0. A bound that tol
// asks for but the file lacks puts no limit on that side. min and max are
// parsed whenever present; a text that is no number throws the conversion
// error ("'%s' is not a valid floating point value", "'%s' is not a valid
// integer value").
[[nodiscard]] ThicknessBounds readThicknessBounds(const QString& settingsPath);

// Length, width and thickness of a part from the corners of its box, or
// nothing when the thickness filter skips it. All three are rounded half to
// even.
struct PartSize {
    double x;
    double y;
    double thickness;
};
[[nodiscard]] std::optional<PartSize> partSize(const std::array<double, 3>& lower,
                                               const std::array<double, 3>& upper,
                                               const ThicknessBounds& bounds);

// The conversions of a setting's text, with the locale's decimal separator.
[[nodiscard]] double textToFloat(const QString& text);
[[nodiscard]] int textToInteger(const QString& text);
