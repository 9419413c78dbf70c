// ReadOutlines on a real host: a generated cutting sheet drawn as single
// lines, read in batches, captioned, highlighted and restored.
#include <QtEndian>
#include <bit>

#include "CadBusContract.h"
#include "FlatSheet.h"
#include "HostFixture.h"
#include "PlainValues.h"

namespace cadhost::test {
namespace {

const QString kSpace = QStringLiteral("/Document/1/ModelSpace");
namespace members = cadbus::members;

template <typename T>
std::vector<T> unpacked(const QVariant& bytes) {
    using Word = std::conditional_t<sizeof(T) == 8, quint64, quint32>;
    const QByteArray b = bytes.toByteArray();
    std::vector<T> values;
    for (qsizetype at = 0; at + qsizetype(sizeof(T)) <= b.size(); at += sizeof(T)) {
        values.push_back(std::bit_cast<T>(qFromLittleEndian<Word>(b.constData() + at)));
    }
    return values;
}

// One part of a batch as the contract lays it out.
struct Part {
    double x = 0, y = 0;
    int cutOuts = 0;
    QString layer;
    QStringList handles;  // its outline's, its own first
    QStringList cutOutHandles;
};

struct Batch {
    int total = 0;
    int openChains = 0;
    std::vector<Part> parts;
    QVariantList xdata;  // (part, application, codes, values)
};

QStringList annotationWords() {
    QStringList words;
    for (const char* w : members::kAnnotationLayerWords) {
        words.append(QLatin1String(w));
    }
    return words;
}

Batch batchOf(const QDBusMessage& reply) {
    Batch batch;
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QVariantList a = reply.arguments();
    if (a.size() != 9) {
        ADD_FAILURE() << "ReadOutlines answered " << a.size() << " values";
        return batch;
    }
    batch.total = a[0].toInt();
    batch.openChains = a[1].toInt();
    const std::vector<double> numbers = unpacked<double>(a[4]);
    const std::vector<qint32> counts = unpacked<qint32>(a[5]);
    const QStringList handles = a[6].toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList layers = a[7].toStringList();
    batch.xdata = plain(a[8]).toList();
    EXPECT_EQ(numbers.size() / members::kOutlineNumbers, counts.size() / members::kOutlineCounts);
    qsizetype at = 0;
    for (std::size_t k = 0; k * members::kOutlineCounts < counts.size(); ++k) {
        Part p;
        p.x = numbers[k * members::kOutlineNumbers];
        p.y = numbers[k * members::kOutlineNumbers + 1];
        const qint32* c = &counts[k * members::kOutlineCounts];
        p.cutOuts = c[0];
        p.handles = handles.mid(at, c[1]);
        p.cutOutHandles = handles.mid(at + c[1], c[2]);
        at += c[1] + c[2];
        p.layer = layers.value(c[3]);
        batch.parts.push_back(p);
    }
    EXPECT_EQ(at, handles.size());
    return batch;
}

QString entityPath(const QString& handle) {
    return QStringLiteral("/Document/1/Entity/") + handle;
}

QStringList handlesFrom(unsigned first, int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) {
        list.append(QString::number(first + static_cast<unsigned>(i), 16).toUpper());
    }
    return list;
}

class OutlineReadsTest : public HostTest {
protected:
    static QDBusMessage readOutlines(int first, const QStringList& layers = {}, double gap = 0.01) {
        return call(kSpace, kSpaceInterface, QLatin1String(members::kReadOutlines),
                    {gap, layers, annotationWords(), false,
                     QStringList{QStringLiteral("tip"), QStringLiteral("name")}, first});
    }

    static int colorOf(const QString& handle) {
        return value(call(entityPath(handle), kEntityInterface, QStringLiteral("GetColor")))
            .toInt();
    }

    QString writeSheet(int panels) {
        const QString path = mFolder.filePath(QStringLiteral("sheet.dxf"));
        writeAll(path,
                 QByteArray::fromStdString(flatsample::flatSheetDxf({panels, 10, "BOARD_18MM"})));
        return path;
    }
};

// Scan, caption a chained part, scan again (the caption holds), highlight
// every entity of its outline, restore them.
TEST_F(OutlineReadsTest, ScanCaptionRescanHighlightRestore) {
    startHost({writeSheet(3)});
    Batch batch = batchOf(readOutlines(0));
    ASSERT_EQ(batch.total, 3);
    ASSERT_EQ(batch.parts.size(), 3u);
    EXPECT_EQ(batch.openChains, 0);
    for (int k = 0; k < 3; ++k) {
        const Part& p = batch.parts[static_cast<std::size_t>(k)];
        const unsigned own = 0x100u + static_cast<unsigned>(k * flatsample::kLinesPerPanel);
        EXPECT_DOUBLE_EQ(p.x, flatsample::kPanelX);
        EXPECT_DOUBLE_EQ(p.y, flatsample::kPanelY);
        EXPECT_EQ(p.cutOuts, 1);
        EXPECT_EQ(p.layer, QStringLiteral("BOARD_18MM"));
        EXPECT_EQ(p.handles, handlesFrom(own, flatsample::kOutlineLines));
        EXPECT_EQ(p.cutOutHandles,
                  handlesFrom(own + flatsample::kOutlineLines,
                              flatsample::kLinesPerPanel - flatsample::kOutlineLines));
    }
    EXPECT_TRUE(batch.xdata.isEmpty());
    // Layers not taken: nothing.
    EXPECT_EQ(batchOf(readOutlines(0, {QStringLiteral("CUT")})).total, 0);

    const Part chained = batch.parts[1];
    ASSERT_EQ(setXData(entityPath(chained.handles.front()), {1001, 1000},
                       {QStringLiteral("tip"), QStringLiteral("Side")})
                  .type(),
              QDBusMessage::ReplyMessage);
    batch = batchOf(readOutlines(0));
    ASSERT_EQ(batch.total, 3);
    ASSERT_EQ(batch.xdata.size(), 1);
    const QVariantList x = batch.xdata.front().toList();
    EXPECT_EQ(x.value(0).toInt(), 1);
    EXPECT_EQ(x.value(1).toInt(), 0);
    EXPECT_EQ(x.value(2).toList(), (QVariantList{1001, 1000}));
    EXPECT_EQ(x.value(3).toList(), (QVariantList{QStringLiteral("tip"), QStringLiteral("Side")}));

    std::vector<int> before;
    for (const QString& h : chained.handles) {
        before.push_back(colorOf(h));
        ASSERT_EQ(call(entityPath(h), kEntityInterface, QStringLiteral("Color"), {1}).type(),
                  QDBusMessage::ReplyMessage);
    }
    for (const QString& h : chained.handles) {
        EXPECT_EQ(colorOf(h), 1) << h.toStdString();
    }
    EXPECT_EQ(colorOf(chained.cutOutHandles.front()), 256);
    for (qsizetype i = 0; i < chained.handles.size(); ++i) {
        ASSERT_EQ(call(entityPath(chained.handles[i]), kEntityInterface, QStringLiteral("Color"),
                       {before[static_cast<std::size_t>(i)]})
                      .type(),
                  QDBusMessage::ReplyMessage);
    }
    for (const QString& h : chained.handles) {
        EXPECT_EQ(colorOf(h), 256) << h.toStdString();
    }
    // Colours change no outline: the caption is still read with it.
    EXPECT_EQ(batchOf(readOutlines(0)).xdata.size(), 1);
}

// More parts than one call carries come in batches that agree; bad values
// are named.
TEST_F(OutlineReadsTest, BatchesAndBadArguments) {
    const int panels = members::kMaxReadItems + 3;
    startHost({writeSheet(panels)});
    const Batch first = batchOf(readOutlines(0));
    ASSERT_EQ(first.total, panels);
    ASSERT_EQ(first.parts.size(), static_cast<std::size_t>(members::kMaxReadItems));
    const Batch rest = batchOf(readOutlines(members::kMaxReadItems));
    ASSERT_EQ(rest.parts.size(), 3u);
    const unsigned last = 0x100u + static_cast<unsigned>((panels - 1) * flatsample::kLinesPerPanel);
    EXPECT_EQ(rest.parts.back().handles.front(), handlesFrom(last, 1).front());
    EXPECT_EQ(batchOf(readOutlines(panels)).parts.size(), 0u);

    struct Bad {
        int first;
        double gap;
        const char* named;
    };
    for (const Bad& bad :
         {Bad{panels + 1, 0.01, "4100"}, Bad{-1, 0.01, "-1"}, Bad{0, -0.5, "-0.5"}}) {
        const QDBusMessage reply = readOutlines(bad.first, {}, bad.gap);
        EXPECT_EQ(reply.errorName(), QLatin1String(cadbus::errors::kInvalidArgument));
        EXPECT_TRUE(reply.errorMessage().contains(QLatin1String(bad.named)))
            << reply.errorMessage().toStdString();
    }
}

}  // namespace
}  // namespace cadhost::test
