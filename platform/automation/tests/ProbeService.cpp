#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QTextStream>
#include <QtEndian>

#include <bit>
#include <cstdio>

// One failure of a ReadColumns reply: (entity, read, error name, message).
struct ColumnFailure {
    int index = 0;
    int read = 0;
    QString name;
    QString message;
};
Q_DECLARE_METATYPE(ColumnFailure)

QDBusArgument& operator<<(QDBusArgument& out, const ColumnFailure& failure) {
    out.beginStructure();
    out << failure.index << failure.read << failure.name << failure.message;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, ColumnFailure&) {
    return in;  // only ever sent
}

// Packs 32-bit integers or doubles in little-endian order.
template <typename T>
QByteArray packed(const QList<T>& values) {
    QByteArray bytes;
    for (const T value : values) {
        using Word = std::conditional_t<sizeof(T) == 8, quint64, quint32>;
        const Word word = qToLittleEndian(std::bit_cast<Word>(value));
        bytes.append(reinterpret_cast<const char*>(&word), sizeof(word));
    }
    return bytes;
}

// The reply of a ReadColumns call for `count` entities with one column of
// boxes (or, for "no-columns", none), spoilt as `fault` says.
QVariantList faultyColumns(qsizetype count, const QString& fault) {
    QList<qint32> shape;
    QList<double> numbers;
    for (qsizetype i = 0; i < count; ++i) {
        shape << 2 << 3 << 3;
        numbers << 0 << 0 << 0 << 1 << 2 << 3;
    }
    QByteArray shapeBytes = packed(shape);
    QByteArray numberBytes = packed(numbers);
    QString signature = QStringLiteral("(ayay)");
    int failedIndex = 0;
    if (fault == QLatin1String("odd-bytes")) {
        numberBytes.chop(3);
    } else if (fault == QLatin1String("short-numbers")) {
        numberBytes.chop(8);
    } else if (fault == QLatin1String("long-shape")) {
        shapeBytes += packed(QList<qint32>{1, 3});
    } else if (fault == QLatin1String("huge-length")) {
        shapeBytes = packed(QList<qint32>{1, 0x7fffffff});
    } else if (fault == QLatin1String("negative-length")) {
        shapeBytes = packed(QList<qint32>{1, -6});
    } else if (fault == QLatin1String("text-pick")) {
        signature = QStringLiteral("(ayas)");
        shapeBytes = packed(QList<qint32>(count, 5));
    } else if (fault == QLatin1String("other-type")) {
        signature = QStringLiteral("(ayai)");
    } else if (fault == QLatin1String("failure-index")) {
        failedIndex = static_cast<int>(count);
    }
    QList<ColumnFailure> failures;
    if (failedIndex > 0) {
        failures.append({failedIndex, 0, QStringLiteral("AutoCAD.Error.Failed"), QString()});
    }
    QDBusArgument column;
    column.beginStructure();
    column << shapeBytes;
    if (signature == QLatin1String("(ayas)")) {
        column << QStringList{QStringLiteral("0")};
    } else if (signature == QLatin1String("(ayai)")) {
        column << QList<int>{1};
    } else {
        column << numberBytes;
    }
    column.endStructure();
    QVariantList columns;
    if (fault == QLatin1String("plain-number")) {
        columns << 7;
    } else if (fault != QLatin1String("no-columns")) {
        columns << QVariant::fromValue(column);
    }
    return {QVariant::fromValue(failures), columns};
}

// A small service for the client's tests: it owns the bus names given on the
// command line and answers at /Application with an interface of its own, so
// that it holds "AutoCAD.Application" without being the application.
class Probe : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.detalex.test.Probe")
public slots:
    QDBusVariant Echo(const QDBusVariant& value) { return value; }
    void Fail(const QString& name, const QString& text) { sendErrorReply(name, text); }
    QDBusObjectPath Reference(const QString& path) { return QDBusObjectPath(path); }
    QList<double> Box(QList<double>& upper) {
        upper = {4.5, 5, 6};
        return {1, -2.25, 3};
    }
    void Store(const QList<short>& codes, const QVariantList& values) {
        mCodes = codes;
        mValues = values;
    }
    QList<short> Stored(QVariantList& values) {
        values = mValues;
        return mCodes;
    }
    int Next() { return ++mCounter; }
    // Answers as ReadColumns would, but wrongly in the way `fault` names, so
    // that the client's reading of a peer's columns can be tested.
    void ReadColumns(const QList<int>& indices, const QStringList& fault) {
        setDelayedReply(true);
        connection().send(message().createReply(faultyColumns(indices.size(), fault.value(0))));
    }
    // The interface the caller named, empty when it named none.
    QString CalledInterface() { return message().interface(); }

private:
    QList<short> mCodes;
    QVariantList mValues;
    int mCounter = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<ColumnFailure>();
    qDBusRegisterMetaType<QList<ColumnFailure>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    Probe probe;
    if (!bus.registerObject(QStringLiteral("/Application"), &probe,
                            QDBusConnection::ExportAllSlots)) {
        std::fprintf(stderr, "cannot register the object\n");
        return 1;
    }
    for (const QString& name : app.arguments().mid(1)) {
        if (!bus.registerService(name)) {
            std::fprintf(stderr, "cannot own %s\n", qPrintable(name));
            return 1;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "ProbeService.moc"
