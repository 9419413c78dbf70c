#pragma once

#include <QString>

class QMenuBar;

// The caption with an access key: its first letter that no earlier caption of
// the same menu (or bar) took, marked with "&"; taken collects the letters used.
// The caption shows unchanged but for the underline.
[[nodiscard]] QString withAccessKey(const QString& caption, QString& taken);

// Alt pressed and released on its own steps into the menu bar, and F10 opens its
// first menu, as on other desktops.
void installMenuKeys(QMenuBar& bar);
