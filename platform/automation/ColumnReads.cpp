#include "ColumnReads.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "CadBusContract.h"
#include "ColumnBytes.h"
#include "ItemReads.h"

namespace automation {

namespace {

namespace members = cadbus::members;
namespace packed = cadbus::columns;

[[noreturn]] void malformed(const QString& what) {
    throw Error(QStringLiteral("org.freedesktop.DBus.Error.InvalidSignature"),
                QStringLiteral("The answer of \"%1\" cannot be read: %2")
                    .arg(QLatin1String(members::kReadColumns), what));
}

template <std::size_t N>
bool listed(const QString& member, const char* const (&names)[N]) {
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* name) { return member == QLatin1String(name); });
}

// The columns of the reply, each as the variant it travels in.
QList<QDBusVariant> columnsOf(const QVariant& argument) {
    QList<QDBusVariant> columns;
    const auto in = argument.value<QDBusArgument>();
    in.beginArray();
    while (!in.atEnd()) {
        QDBusVariant column;
        in >> column;
        columns.append(column);
    }
    in.endArray();
    return columns;
}

// The packed integers of a column, or a malformed answer.
QList<std::int32_t> integers(const QByteArray& bytes) {
    const long long count = packed::countOf<std::int32_t>(bytes.size());
    if (count < 0) {
        malformed(QStringLiteral("%1 bytes hold no whole integers").arg(bytes.size()));
    }
    QList<std::int32_t> values(static_cast<qsizetype>(count));
    for (qsizetype i = 0; i < values.size(); ++i) {
        values[i] = packed::read<std::int32_t>(bytes.constData() + 4 * i);
    }
    return values;
}

// Puts each entity's answer of one number column into `answers`, member k.
void takeNumbers(const QDBusArgument& in, std::size_t k, std::vector<ColumnAnswers>& answers) {
    QByteArray shapeBytes;
    QByteArray numbers;
    in.beginStructure();
    in >> shapeBytes >> numbers;
    in.endStructure();
    const QList<std::int32_t> shape = integers(shapeBytes);
    const long long numberCount = packed::countOf<double>(numbers.size());
    if (numberCount < 0) {
        malformed(QStringLiteral("%1 bytes hold no whole numbers").arg(numbers.size()));
    }
    qsizetype at = 0;
    qsizetype numberAt = 0;
    for (ColumnAnswers& entity : answers) {
        if (at >= shape.size()) {
            malformed(QStringLiteral("a column of numbers ends early"));
        }
        const int outValues = shape[at++];
        QVariantList values;
        values.reserve(outValues);
        for (int v = 0; v < outValues; ++v) {
            const int length = at < shape.size() ? shape[at++] : -1;
            if (length < 0 || length > numberCount - numberAt) {
                malformed(QStringLiteral("a column of numbers ends early"));
            }
            QList<double> value(length);
            for (int n = 0; n < length; ++n) {
                value[n] = packed::read<double>(numbers.constData() + 8 * (numberAt + n));
            }
            values.append(QVariant::fromValue(value));
            numberAt += length;
        }
        entity.reads[k] = PendingResult(std::move(values));
    }
    if (at != shape.size() || numberAt != numberCount) {
        malformed(QStringLiteral("a column of numbers holds more than its entities' answers"));
    }
}

// Puts each entity's answer of one text column into `answers`, member k.
void takeTexts(const QDBusArgument& in, std::size_t k, std::vector<ColumnAnswers>& answers) {
    QByteArray pickBytes;
    QStringList texts;
    in.beginStructure();
    in >> pickBytes >> texts;
    in.endStructure();
    const QList<std::int32_t> picks = integers(pickBytes);
    if (picks.size() != static_cast<qsizetype>(answers.size())) {
        malformed(QStringLiteral("a column of texts holds %1 answers for %2 entities")
                      .arg(picks.size())
                      .arg(answers.size()));
    }
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const int pick = picks[static_cast<qsizetype>(i)];
        if (pick >= texts.size()) {
            malformed(QStringLiteral("an answer names text %1 of %2").arg(pick).arg(texts.size()));
        }
        answers[i].reads[k] = PendingResult(pick < 0 ? QVariantList() : QVariantList{texts[pick]});
    }
}

// Replaces the answers that failed by their errors; an Item that failed
// leaves its entity without reads.
void takeFailures(const QVariant& argument, std::vector<ColumnAnswers>& answers) {
    struct Failure {
        int index = 0;
        int read = 0;
        QString name;
        QString message;
    };
    // Read to the end before anything is judged, so that no reader is left open.
    std::vector<Failure> failures;
    const auto in = argument.value<QDBusArgument>();
    in.beginArray();
    while (!in.atEnd()) {
        Failure failure;
        in.beginStructure();
        in >> failure.index >> failure.read >> failure.name >> failure.message;
        in.endStructure();
        failures.push_back(std::move(failure));
    }
    in.endArray();
    for (Failure& failure : failures) {
        if (failure.index < 0 || failure.index >= static_cast<int>(answers.size()) ||
            failure.read < -1 ||
            failure.read >=
                static_cast<int>(answers[static_cast<std::size_t>(failure.index)].reads.size())) {
            malformed(QStringLiteral("a failure names entity %1, read %2")
                          .arg(failure.index)
                          .arg(failure.read));
        }
        ColumnAnswers& entity = answers[static_cast<std::size_t>(failure.index)];
        Error error(std::move(failure.name), failure.message);
        if (failure.read < 0) {
            entity.itemError = std::move(error);
            entity.reads.clear();
        } else {
            entity.reads[static_cast<std::size_t>(failure.read)] = PendingResult(error);
        }
    }
}

}  // namespace

std::vector<ColumnAnswers> PendingColumns::answers() const {
    const QDBusMessage reply = batchReply(mCall, mModelSpace);
    if (reply.signature() != QLatin1String("a(iiss)av")) {
        malformed(QStringLiteral("its type is \"%1\"").arg(reply.signature()));
    }
    const QList<QDBusVariant> columns = columnsOf(reply.arguments().value(1));
    if (columns.size() != mMembers) {
        malformed(QStringLiteral("%1 columns for %2 members").arg(columns.size()).arg(mMembers));
    }
    std::vector<ColumnAnswers> answers(static_cast<std::size_t>(mCount));
    for (ColumnAnswers& entity : answers) {
        entity.reads.resize(static_cast<std::size_t>(mMembers), PendingResult(QVariantList()));
    }
    for (qsizetype k = 0; k < columns.size(); ++k) {
        const QVariant column = columns[k].variant();
        const auto in = column.value<QDBusArgument>();
        const QString signature = in.currentSignature();
        if (signature == QLatin1String(members::kNumberColumnSignature)) {
            takeNumbers(in, static_cast<std::size_t>(k), answers);
        } else if (signature == QLatin1String(members::kTextColumnSignature)) {
            takeTexts(in, static_cast<std::size_t>(k), answers);
        } else {
            malformed(QStringLiteral("a column of type \"%1\"").arg(signature));
        }
    }
    takeFailures(reply.arguments().value(0), answers);
    return answers;
}

bool readsInColumns(const QString& member) {
    return listed(member, members::kNumberColumns) || listed(member, members::kTextColumns);
}

PendingColumns readColumnsAsync(const Object& modelSpace, const QList<int>& indices,
                                const QStringList& memberNames) {
    if (modelSpace.isNull()) {
        throw Error(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                    QStringLiteral("\"%1\" was called on an empty object reference")
                        .arg(QLatin1String(members::kReadColumns)));
    }
    QDBusMessage message = QDBusMessage::createMethodCall(modelSpace.service(), modelSpace.path(),
                                                          modelSpace.interface(),
                                                          QLatin1String(members::kReadColumns));
    // Never starts a program: the host must be running.
    message.setAutoStartService(false);
    message.setArguments({QVariant::fromValue(indices), memberNames});
    return PendingColumns(modelSpace, modelSpace.connection().asyncCall(message), indices.size(),
                          memberNames.size());
}

bool offersColumnReads(const Object& modelSpace) {
    return offersModelSpaceMember(modelSpace, members::kReadColumns);
}

}  // namespace automation
