/*
 * Builds the eight field definitions of `spec` in table order, each with its name, type, size (the
 * maximum length for strings, 0 for numbers) and caption.
 */
#include "PartsTable.h"

// These names must stay equal to the strings in specfield, since the data module finds fields by
// those constants.
std::vector<dataset::FieldDef> specFieldDefs() {
    using dataset::FieldType;
    return {
        {QStringLiteral("Name"), FieldType::String, 255, QStringLiteral("Название")},
        {QStringLiteral("Kol_vo"), FieldType::Integer, 0, QStringLiteral("Amount")},
        {QStringLiteral("X"), FieldType::Float, 0, QStringLiteral("X")},
        {QStringLiteral("Y"), FieldType::Float, 0, QStringLiteral("Y")},
        {QStringLiteral("Sloy"), FieldType::String, 50, QStringLiteral("Слой AutoCad")},
        {QStringLiteral("Tip"), FieldType::String, 20, QStringLiteral("Тип детали")},
        {QStringLiteral("Handle"), FieldType::String, 15, QStringLiteral("Handle")},
        {QStringLiteral("Index"), FieldType::Integer, 0, QStringLiteral("Index")},
    };
}
