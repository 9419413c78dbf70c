#pragma once

// Counts are written as Qt's plural texts, e.g.
//     QCoreApplication::translate("CutList", "%n sheet(s)", nullptr, count)
// and read "1 sheet", "2 sheets" once the English plural forms are installed.
namespace plurals {

// Installs the forms into the running application, once; later calls do
// nothing. Throws std::runtime_error when the built-in forms cannot be
// loaded.
void installPluralForms();

}  // namespace plurals
