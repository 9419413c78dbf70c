#pragma once

#include <QString>

#include <optional>

// The values of setting.ini as the program reads them: the file's place, the
// text that stands for a key that is not set, and the two kinds of number.

// The text a read gives for a key that the file does not hold.
inline const QString kNotSet = QStringLiteral("NON");

// The settings file: the data folder followed by "setting.ini".
[[nodiscard]] QString settingsPath();

// A decimal number with the locale's decimal separator and no group
// separators; nothing for any other text, "inf" and "nan" included.
[[nodiscard]] std::optional<double> decimalNumber(const QString& text);
// A number as decimalNumber reads it back: the locale's decimal separator,
// no group separators, no more digits than it needs.
[[nodiscard]] QString decimalText(double value);
// A whole number in decimal digits; nothing for any other text.
[[nodiscard]] std::optional<int> wholeNumber(const QString& text);

// The same, throwing the conversion errors "'%s' is not a valid floating
// point value" and "'%s' is not a valid integer value".
[[nodiscard]] double textToFloat(const QString& text);
[[nodiscard]] int textToInteger(const QString& text);
