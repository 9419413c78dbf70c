#pragma once

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDebug>
#include <QVariant>
#include <string>

namespace cadhost::test {

// Any reply value as plain values: arrays and structures as lists, variants
// unwrapped, object paths as their text. Answers that came different ways
// then compare with ==.
inline QVariant plain(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusVariant>()) {
        return plain(value.value<QDBusVariant>().variant());
    }
    if (value.userType() == qMetaTypeId<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    if (value.userType() != qMetaTypeId<QDBusArgument>()) {
        return value;
    }
    const auto argument = value.value<QDBusArgument>();
    QVariantList list;
    const bool structure = argument.currentType() == QDBusArgument::StructureType;
    structure ? argument.beginStructure() : argument.beginArray();
    while (!argument.atEnd()) {
        list.append(plain(argument.asVariant()));
    }
    structure ? argument.endStructure() : argument.endArray();
    return list;
}

inline std::string describe(const QVariant& value) {
    QString text;
    QDebug(&text) << value;
    return text.toStdString();
}

}  // namespace cadhost::test
