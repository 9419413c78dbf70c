#include "BatchReads.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <algorithm>
#include <iterator>

#include "BusError.h"
#include "CadBusContract.h"
#include "Document.h"
#include "MethodHandlers.h"

namespace cadhost {

namespace {

// One read of the request: (member, arguments).
struct Read {
    QString member;
    QVariantList arguments;
    QString signature;
};

// One element of the answer's results: (error name, error message, out values).
struct ReadAnswer {
    QString errorName;
    QString errorMessage;
    QVariantList values;
};

// One element of the answer: (error name, error message, entity, results).
struct ItemAnswer {
    QString errorName;
    QString errorMessage;
    QDBusObjectPath entity;
    QList<ReadAnswer> reads;
};

QDBusArgument& operator<<(QDBusArgument& out, const ReadAnswer& answer) {
    out.beginStructure();
    out << answer.errorName << answer.errorMessage << answer.values;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, ReadAnswer& answer) {
    in.beginStructure();
    in >> answer.errorName >> answer.errorMessage >> answer.values;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const ItemAnswer& answer) {
    out.beginStructure();
    out << answer.errorName << answer.errorMessage << answer.entity << answer.reads;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, ItemAnswer& answer) {
    in.beginStructure();
    in >> answer.errorName >> answer.errorMessage >> answer.entity >> answer.reads;
    in.endStructure();
    return in;
}

void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<ReadAnswer>();
        qDBusRegisterMetaType<QList<ReadAnswer>>();
        qDBusRegisterMetaType<ItemAnswer>();
        qDBusRegisterMetaType<QList<ItemAnswer>>();
        return true;
    }();
    (void)registered;
}

bool readable(const QString& member) {
    return std::any_of(std::begin(cadbus::members::kReadableInBatch),
                       std::end(cadbus::members::kReadableInBatch),
                       [&](const char* name) { return member == QLatin1String(name); });
}

// A value inside a variant as it would arrive as an argument of its own, with
// its signature: plain values as they are, containers as a QDBusArgument.
QString signatureOf(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        return value.value<QDBusArgument>().currentSignature();
    }
    return QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
}

std::vector<Read> readReads(const QVariant& argument) {
    std::vector<Read> reads;
    const auto in = argument.value<QDBusArgument>();
    in.beginArray();
    while (!in.atEnd()) {
        Read read;
        in.beginStructure();
        in >> read.member;
        in.beginArray();
        while (!in.atEnd()) {
            QDBusVariant value;
            in >> value;
            read.signature += signatureOf(value.variant());
            read.arguments.append(value.variant());
        }
        in.endArray();
        in.endStructure();
        if (!readable(read.member)) {
            QStringList allowed;
            for (const char* name : cadbus::members::kReadableInBatch) {
                allowed.append(QLatin1String(name));
            }
            invalidBatch(cadbus::members::kReadItems,
                         QStringLiteral("\"%1\" is not one of the reads it makes (%2)")
                             .arg(read.member, allowed.join(QStringLiteral(", "))));
        }
        reads.push_back(std::move(read));
    }
    in.endArray();
    return reads;
}

bool sOffered = true;
bool sColumnsOffered = true;

}  // namespace

void invalidBatch(const char* member, const QString& message) {
    throw BusError(errors::kInvalidArgument,
                   QStringLiteral("%1: %2").arg(QLatin1String(member), message));
}

QList<int> batchIndices(const char* member, const QVariant& argument) {
    QList<int> indices;
    argument.value<QDBusArgument>() >> indices;
    if (indices.size() > cadbus::members::kMaxReadItems) {
        invalidBatch(member, QStringLiteral("%1 indices given; at most %2 are read in one call")
                                 .arg(indices.size())
                                 .arg(cadbus::members::kMaxReadItems));
    }
    return indices;
}

void setBatchReadsOffered(bool offered) {
    sOffered = offered;
}

bool batchReadsOffered() {
    return sOffered;
}

void setColumnReadsOffered(bool offered) {
    sColumnsOffered = offered;
}

bool columnReadsOffered() {
    return sOffered && sColumnsOffered;
}

QVariantList readItems(const QString& modelSpacePath, const QVariantList& arguments,
                       const AnswerCall& answer) {
    registerTypes();
    const QList<int> indices = batchIndices(cadbus::members::kReadItems, arguments.value(0));
    const std::vector<Read> reads = readReads(arguments.value(1));

    const QString space = QLatin1String(cadbus::interfaces::kModelSpace);
    const QString entityInterface = QLatin1String(cadbus::interfaces::kEntity);
    QList<ItemAnswer> answers;
    answers.reserve(indices.size());
    for (const int index : indices) {
        const CallAnswer item = answer(modelSpacePath, space, QLatin1String(cadbus::members::kItem),
                                       QStringLiteral("i"), {index});
        ItemAnswer out{item.errorName, item.errorMessage, QDBusObjectPath(QStringLiteral("/")), {}};
        if (item.errorName.isEmpty()) {
            out.entity = item.values.value(0).value<QDBusObjectPath>();
            const QString entity = out.entity.path();
            out.reads.reserve(static_cast<qsizetype>(reads.size()));
            for (const Read& read : reads) {
                CallAnswer result =
                    answer(entity, entityInterface, read.member, read.signature, read.arguments);
                out.reads.append(ReadAnswer{std::move(result.errorName),
                                            std::move(result.errorMessage),
                                            std::move(result.values)});
            }
        }
        answers.append(std::move(out));
    }
    return {QVariant::fromValue(answers)};
}

QVariantList modelSpaceReadItems(const MethodCall& call) {
    return readItems(BusPath::modelSpacePath(call.document->id()), call.arguments, call.answer);
}

}  // namespace cadhost
