#include "LeafReads.h"

#include <QDBusArgument>
#include <QDBusMessage>

#include <cstdint>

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
                    .arg(QLatin1String(members::kReadLeaves), what));
}

// Reads packed values of T one after another, or calls the answer malformed.
template <typename T>
class Packed {
public:
    Packed(const QByteArray& bytes, const char* what) : mBytes(bytes), mWhat(what) {
        mCount = packed::countOf<T>(bytes.size());
        if (mCount < 0) {
            malformed(
                QStringLiteral("the %1 are %2 bytes").arg(QLatin1String(what)).arg(bytes.size()));
        }
    }
    T next() {
        if (mAt >= mCount) {
            malformed(QStringLiteral("the %1 end early").arg(QLatin1String(mWhat)));
        }
        return packed::read<T>(mBytes.constData() + static_cast<qsizetype>(sizeof(T)) * mAt++);
    }
    [[nodiscard]] bool atEnd() const { return mAt == mCount; }

private:
    const QByteArray& mBytes;
    const char* mWhat;
    long long mCount = 0;
    long long mAt = 0;
};

const QString& textAt(const QStringList& texts, std::int32_t pick) {
    if (pick < 0 || pick >= texts.size()) {
        malformed(QStringLiteral("a part names text %1 of %2").arg(pick).arg(texts.size()));
    }
    return texts[pick];
}

}  // namespace

std::vector<ReferenceLeaves> readLeaves(const Object& modelSpace, const QList<int>& indices,
                                        const QStringList& applications) {
    if (modelSpace.isNull()) {
        throw Error(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                    QStringLiteral("\"%1\" was called on an empty object reference")
                        .arg(QLatin1String(members::kReadLeaves)));
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(modelSpace.service(), modelSpace.path(),
                                       modelSpace.interface(), QLatin1String(members::kReadLeaves));
    // Never starts a program: the host must be running.
    message.setAutoStartService(false);
    message.setArguments({QVariant::fromValue(indices), applications});
    const QDBusMessage reply = batchReply(modelSpace.connection().asyncCall(message), modelSpace);
    if (reply.signature() != QLatin1String("a(iss)ayayayayas")) {
        malformed(QStringLiteral("its type is \"%1\"").arg(reply.signature()));
    }
    const QVariantList values = reply.arguments();
    const QByteArray countBytes = values.value(1).toByteArray();
    const QByteArray pathBytes = values.value(2).toByteArray();
    const QByteArray pickBytes = values.value(3).toByteArray();
    const QByteArray boxBytes = values.value(4).toByteArray();
    const QStringList texts = values.value(5).toStringList();
    Packed<std::int32_t> counts(countBytes, "counts");
    Packed<std::int32_t> paths(pathBytes, "paths");
    Packed<std::int32_t> picks(pickBytes, "picks");
    Packed<double> boxes(boxBytes, "boxes");

    std::vector<ReferenceLeaves> answers(static_cast<std::size_t>(indices.size()));
    for (ReferenceLeaves& answer : answers) {
        const std::int32_t n = counts.next();
        if (n == members::kNotRead) {
            answer.read = false;
            continue;
        }
        if (n == members::kNotAReference) {
            continue;
        }
        if (n < 0) {
            malformed(QStringLiteral("a count of %1").arg(n));
        }
        answer.isReference = true;
        answer.leaves.resize(static_cast<std::size_t>(n));
        for (Leaf& leaf : answer.leaves) {
            const std::int32_t steps = paths.next();
            for (std::int32_t s = 0; s < steps; ++s) {
                leaf.path.append(textAt(texts, paths.next()));
            }
            leaf.type = textAt(texts, picks.next());
            leaf.layer = textAt(texts, picks.next());
            for (qsizetype a = 0; a < applications.size(); ++a) {
                const std::int32_t pick = picks.next();
                leaf.xdata.push_back(pick < 0 ? std::nullopt
                                              : std::optional<QString>(textAt(texts, pick)));
            }
            for (auto* part : {&leaf.lower, &leaf.upper, &leaf.corner}) {
                for (double& v : *part) {
                    v = boxes.next();
                }
            }
            for (double& v : leaf.axes) {
                v = boxes.next();
            }
            for (double& v : leaf.size) {
                v = boxes.next();
            }
        }
    }
    if (!counts.atEnd() || !paths.atEnd() || !picks.atEnd() || !boxes.atEnd()) {
        malformed(QStringLiteral("it holds more than its %1 entities' parts").arg(indices.size()));
    }
    const auto in = values.value(0).value<QDBusArgument>();
    in.beginArray();
    while (!in.atEnd()) {
        int index = 0;
        QString name;
        QString text;
        in.beginStructure();
        in >> index >> name >> text;
        in.endStructure();
        if (index < 0 || index >= indices.size()) {
            in.endArray();
            malformed(QStringLiteral("a failure names entity %1").arg(index));
        }
        answers[static_cast<std::size_t>(index)].failure = Error(name, text);
    }
    in.endArray();
    return answers;
}

bool offersLeafReads(const Object& modelSpace) {
    return offersModelSpaceMember(modelSpace, members::kReadLeaves);
}

}  // namespace automation
