#pragma once

#include <QString>

// Whether the scan measures parts along their own axes: the key "axes" of the
// section "system" of setting.ini, "1" or "0"; without it, the world box.
inline const QString kAxesKey = QStringLiteral("axes");

// Reads the key; a missing key or "NON" means no, any whole number but 1
// means no, a text that is no whole number throws the conversion error.
[[nodiscard]] bool readMeasureAlongAxes(const QString& settingsPath);
