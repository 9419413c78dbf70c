// ReadColumns: the answers of number and text reads for a run of entities,
// member by member, as a few arrays (see CadBusContract.h).
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QHash>
#include <algorithm>
#include <iterator>
#include <vector>

#include "BatchReads.h"
#include "BusError.h"
#include "CadBusContract.h"
#include "ColumnBytes.h"
#include "Document.h"
#include "MethodHandlers.h"

namespace cadhost {

namespace {

namespace members = cadbus::members;
namespace packed = cadbus::columns;

// One failed Item or read: (position in indices, -1 for Item or the position
// of the member, error name, error message).
struct ColumnFailure {
    int index = 0;
    int read = 0;
    QString errorName;
    QString errorMessage;
};

// A member answering arrays of numbers: (ay shape, ay numbers), packed.
struct NumberColumn {
    QByteArray shape;
    QByteArray numbers;
};

// A member answering one text: (ay picks, as texts), the picks packed.
struct TextColumn {
    QByteArray picks;
    QStringList texts;
};

QDBusArgument& operator<<(QDBusArgument& out, const ColumnFailure& failure) {
    out.beginStructure();
    out << failure.index << failure.read << failure.errorName << failure.errorMessage;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, ColumnFailure& failure) {
    in.beginStructure();
    in >> failure.index >> failure.read >> failure.errorName >> failure.errorMessage;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const NumberColumn& column) {
    out.beginStructure();
    out << column.shape << column.numbers;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, NumberColumn& column) {
    in.beginStructure();
    in >> column.shape >> column.numbers;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const TextColumn& column) {
    out.beginStructure();
    out << column.picks << column.texts;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, TextColumn& column) {
    in.beginStructure();
    in >> column.picks >> column.texts;
    in.endStructure();
    return in;
}

void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<ColumnFailure>();
        qDBusRegisterMetaType<QList<ColumnFailure>>();
        qDBusRegisterMetaType<NumberColumn>();
        qDBusRegisterMetaType<TextColumn>();
        return true;
    }();
    (void)registered;
}

template <std::size_t N>
bool listed(const QString& member, const char* const (&names)[N]) {
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* name) { return member == QLatin1String(name); });
}

// One member asked: the row that answers it and the column it fills.
struct Column {
    const Method* method = nullptr;
    bool numbers = false;
    NumberColumn numberColumn;
    TextColumn textColumn;
    QHash<QString, int> textPositions;

    // Adds one entity's answer; `values` is empty when Item or the read failed.
    void add(const QVariantList& values, bool answered) {
        if (numbers) {
            packed::append(numberColumn.shape,
                           answered ? static_cast<std::int32_t>(values.size()) : 0);
            if (!answered) {
                return;
            }
            for (const QVariant& value : values) {
                const auto numbersOfValue = value.value<QList<double>>();
                packed::append(numberColumn.shape,
                               static_cast<std::int32_t>(numbersOfValue.size()));
                for (const double number : numbersOfValue) {
                    packed::append(numberColumn.numbers, number);
                }
            }
            return;
        }
        if (!answered) {
            packed::append(textColumn.picks, std::int32_t{-1});
            return;
        }
        const QString text = values.value(0).toString();
        auto position = textPositions.constFind(text);
        if (position == textPositions.cend()) {
            position = textPositions.insert(text, static_cast<int>(textColumn.texts.size()));
            textColumn.texts.append(text);
        }
        packed::append(textColumn.picks, static_cast<std::int32_t>(*position));
    }

    // The column as one element of the reply's array of variants.
    [[nodiscard]] QVariant value() const {
        return numbers ? QVariant::fromValue(numberColumn) : QVariant::fromValue(textColumn);
    }
};

std::vector<Column> columnsFor(const QStringList& asked) {
    std::vector<Column> columns;
    for (const QString& member : asked) {
        Column column;
        column.numbers = listed(member, members::kNumberColumns);
        if (column.numbers || listed(member, members::kTextColumns)) {
            column.method = findMethod(BusPath::Kind::Entity, member);
        }
        if (!column.method) {
            QStringList allowed;
            for (const char* name : members::kNumberColumns) {
                allowed.append(QLatin1String(name));
            }
            for (const char* name : members::kTextColumns) {
                allowed.append(QLatin1String(name));
            }
            invalidBatch(members::kReadColumns,
                         QStringLiteral("\"%1\" is not one of the reads it makes (%2)")
                             .arg(member, allowed.join(QStringLiteral(", "))));
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

}  // namespace

QVariantList modelSpaceReadColumns(const MethodCall& call) {
    registerTypes();
    const QList<int> indices = batchIndices(members::kReadColumns, call.argument(0));
    std::vector<Column> columns = columnsFor(call.argument(1).toStringList());

    Document& document = *call.document;
    const QVariantList noArguments;
    QList<ColumnFailure> failures;
    for (int position = 0; position < indices.size(); ++position) {
        cad::Entity* entity = nullptr;
        const CallAnswer item = answerOf([&] {
            entity = &modelSpaceEntity(document, indices[position]);
            return QVariantList();
        });
        if (!item.errorName.isEmpty()) {
            failures.append({position, -1, item.errorName, item.errorMessage});
        }
        for (std::size_t k = 0; k < columns.size(); ++k) {
            Column& column = columns[k];
            if (!entity) {
                column.add({}, false);
                continue;
            }
            // The row's own handler on the entity Item gives: the answer of
            // the single call on its path.
            const CallAnswer read = answerOf([&] {
                return column.method->handler(
                    {noArguments, call.documents, call.actions, call.answer, &document, entity});
            });
            if (!read.errorName.isEmpty()) {
                failures.append({position, static_cast<int>(k), read.errorName, read.errorMessage});
            }
            column.add(read.values, read.errorName.isEmpty());
        }
    }
    QVariantList values;
    for (const Column& column : columns) {
        values.append(column.value());
    }
    return {QVariant::fromValue(failures), QVariant::fromValue(values)};
}

}  // namespace cadhost
