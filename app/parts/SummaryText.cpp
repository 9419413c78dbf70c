/*
 * Formats the area for the summary lines without a number formatter. The value is printed to 18
 * significant digits, the digits are placed around the decimal point, and the result is rounded to
 * two decimals on the digit string, half away from zero. summaryText only joins the pieces.
 */
#include "SummaryText.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <string>

QString areaText(double squareMetres) {
    // Infinity and NaN have no digits to place, so they are given as the C locale writes them.
    if (!std::isfinite(squareMetres)) {
        return QLocale::c().toString(squareMetres);
    }
    // Eighteen significant digits in scientific form: d.ddddddddddddddddde±x.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17e", squareMetres);
    std::string text(buffer);
    const bool negative = text.front() == '-';
    if (negative) {
        text.erase(0, 1);
    }
    const auto ePos = text.find('e');
    const int exponent = std::stoi(text.substr(ePos + 1));
    // Drops the point after the first digit: 1.25000000000000000e+02 gives the digits 125 followed
    // by zeros, with exponent 2.
    std::string digits = text.substr(0, 1) + text.substr(2, ePos - 2);  // 18 digits

    // Place the digits around the decimal point: integer part and fraction.
    std::string integerPart;
    std::string fraction;
    if (exponent >= 0) {
        const auto intLength = static_cast<std::size_t>(exponent) + 1;
        // An exponent of 20 needs 21 integer digits but only 18 are held, so zeros are padded.
        if (digits.size() < intLength) {
            digits.append(intLength - digits.size(), '0');
        }
        integerPart = digits.substr(0, intLength);
        fraction = digits.substr(intLength);
    } else {
        integerPart = "0";
        // For 0.0125 (exponent -2) one zero precedes the digits, so the fraction is 0125…, which
        // keeps 0.01.
        fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    // This makes sure fraction[2] exists even when every digit went to the integer part.
    fraction.append(3, '0');

    // Two decimals, halves away from zero: look at the third decimal only, as
    // the value already holds no more digits than were taken.
    std::string kept = integerPart + fraction.substr(0, 2);
    // The carry runs left through nines: for 9.996, kept is "999", so it becomes "000" and then
    // "1000", which is 10.00.
    if (fraction[2] >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') {
            kept[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[static_cast<std::size_t>(i)];
        }
    }
    std::string whole = kept.substr(0, kept.size() - 2);
    const std::string decimals = kept.substr(kept.size() - 2);
    // Strips leading zeros but always keeps the last digit, so 0.xx keeps its 0.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));

    // A negative value that rounds to 0.00, such as -0.004, gets no minus sign.
    const bool isZero = whole == "0" && decimals == "00";
    QString result = QString::fromStdString((negative && !isZero ? "-" : "") + whole);
    result += QLocale().decimalPoint();
    result += QString::fromStdString(decimals);
    return result;
}

QString summaryText(const QString& lead, const QString& amount, double area, const QString& unit) {
    return lead + amount + QStringLiteral(";      S= ") + areaText(area) + unit;
}
