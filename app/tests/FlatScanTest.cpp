// The scan of parts drawn flat, against a real host serving generated
// cutting sheets whose truth is known by construction.
#include <QStatusBar>

#include "AppHarness.h"
#include "FlatSheet.h"
#include "HostDrawing.h"

namespace {

constexpr unsigned kFirstHandle = 0x100;

QString handleText(unsigned handle) {
    return QString::number(handle, 16).toUpper();
}

// The handles of panel k's outline, and of its hole.
QStringList outlineHandles(int panel) {
    QStringList list;
    const unsigned own = kFirstHandle + static_cast<unsigned>(panel * flatsample::kLinesPerPanel);
    for (int i = 0; i < flatsample::kOutlineLines; ++i) {
        list.append(handleText(own + static_cast<unsigned>(i)));
    }
    return list;
}

// Four LINEs closing a 500 x 300 square and three of a U whose ends stay
// 4 units apart, on layer CUT; handles from 100 on.
QByteArray squareAndOpenChain() {
    QByteArray text =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\nFFF\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n";
    const double lines[][4] = {{0, 0, 500, 0},       {500, 0, 500, 300},    {500, 300, 0, 300},
                               {0, 300, 0, 0},       {1000, 0, 1200, 0},    {1200, 0, 1200, 100},
                               {1000, 0, 1000, 100}, {1200, 100, 1004, 100}};
    unsigned handle = kFirstHandle;
    for (const auto& l : lines) {
        text +=
            QStringLiteral("0\nLINE\n5\n%1\n8\nCUT\n10\n%2\n20\n%3\n30\n0\n11\n%4\n21\n%5\n31\n0\n")
                .arg(handleText(handle++))
                .arg(l[0])
                .arg(l[1])
                .arg(l[2])
                .arg(l[3])
                .toLatin1();
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

// A running host with one drawing of the test's, on a bus of its own.
class FlatHost {
public:
    FlatHost(apptest::ProgramHarness& program, const QByteArray& dxf)
        : mProgram(program), mHost(mBus) {
        const QString path = mFolder.filePath(QStringLiteral("sheet.dxf"));
        apptest::writeFile(path, dxf);
        if (!mBus.isRunning() || !mHost.start({path})) {
            throw std::runtime_error("no drawing host: " + mBus.errorText().toStdString() +
                                     mHost.errorText().toStdString());
        }
        mProgram.setHostBus(mBus.connection());
    }
    ~FlatHost() { mProgram.setHostBus(QDBusConnection::sessionBus()); }

    [[nodiscard]] automation::Object entity(const QString& handle) {
        return automation::Object(mBus.connection(), QString::fromLatin1(cadbus::kService),
                                  QStringLiteral("/Document/1/Entity/") + handle,
                                  QString::fromLatin1(cadbus::interfaces::kEntity));
    }
    [[nodiscard]] int colour(const QString& handle) {
        return entity(handle).call(QStringLiteral("GetColor")).toInt();
    }

private:
    apptest::ProgramHarness& mProgram;
    QTemporaryDir mFolder;
    testsupport::PrivateBus mBus;
    testsupport::CadHostProcess mHost;
};

class FlatScan : public apptest::ProgramHarness {
protected:
    void writeSettings(const QByteArray& text) {
        apptest::writeFile(dataPath(QStringLiteral("setting.ini")), text);
    }

    static QByteArray sheet(int panels, const char* layer) {
        return QByteArray::fromStdString(flatsample::flatSheetDxf({panels, 10, layer}));
    }

    QVariant field(const char* name) const {
        return spec().fieldByName(QString::fromLatin1(name)).value();
    }

    QString statusLine() const { return NSpec->StatusBar1->currentMessage(); }
};

// One row per panel, sized from its outline in its plane, whose thickness the
// layer's name gives to the filter; neither the lines of the outline nor
// those of its hole make rows.
TEST_F(FlatScan, RowsOfTheOutlinesAgainstTheTruth) {
    FlatHost host(*this, sheet(3, "Plywood 12 mm"));
    struct Case {
        const char* settings;
        int rows;
    };
    // The filter off would keep every bare line of the sheet: only the
    // outlines' rows show that their lines were left out.
    for (const Case& c : {Case{"[system]\r\nflat=1\r\n", 3},
                          Case{"[system]\r\nflat=1\r\ntol=1\r\nmin=12\r\nmax=12\r\n", 3},
                          Case{"[system]\r\nflat=1\r\ntol=1\r\nmin=16\r\nmax=18\r\n", 0},
                          Case{"[system]\r\nflat=1\r\ntol=1\r\nmin=12\r\nmax=12\r\n"
                               "[flat]\r\nlayers=CUT; Board\r\n",
                               0},
                          // The user's own word marks the panels' layer as notes.
                          Case{"[system]\r\nflat=1\r\ntol=1\r\nmin=12\r\nmax=12\r\n"
                               "[flat]\r\nleftout=notes; WOOD\r\n",
                               0}}) {
        SCOPED_TRACE(c.settings);
        writeSettings(c.settings);
        NSpec->GetDataExecute();
        ASSERT_TRUE(linkActive());
        ASSERT_EQ(spec().recordCount(), c.rows);
        EXPECT_EQ(statusLine(), QStringLiteral("%1 parts").arg(c.rows));
        spec().first();
        for (int k = 0; k < c.rows; ++k, spec().next()) {
            EXPECT_EQ(field("X").toDouble(), flatsample::kPanelX);
            EXPECT_EQ(field("Y").toDouble(), flatsample::kPanelY);
            EXPECT_EQ(field("Sloy").toString(), QStringLiteral("Plywood 12 mm"));
            EXPECT_EQ(field("Handle").toString(), outlineHandles(k).front());
            EXPECT_EQ(field("Index").toInt(), k * flatsample::kLinesPerPanel);
            EXPECT_EQ(field("Tip").toString(), QStringLiteral("Каркас"));
        }
    }
}

// Scan, caption a part drawn as a chain of lines, scan again (the caption
// holds), highlight every line of its outline, restore them.
TEST_F(FlatScan, CaptionRescanHighlightRestore) {
    FlatHost host(*this, sheet(3, "BOARD_18MM"));
    writeSettings("[system]\r\nflat=1\r\ntol=1\r\nmin=18\r\nmax=18\r\n");
    NSpec->GetDataExecute();
    ASSERT_TRUE(linkActive());
    ASSERT_EQ(spec().recordCount(), 3);
    spec().first();
    spec().next();
    spec().edit();
    spec().fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("Side"));
    spec().post();

    NSpec->GetDataExecute();
    ASSERT_EQ(spec().recordCount(), 3);
    spec().first();
    EXPECT_EQ(field("Name").toString(), QString());
    spec().next();
    EXPECT_EQ(field("Name").toString(), QStringLiteral("Side"));
    // The caption is on the outline's own entity only.
    const QStringList chained = outlineHandles(1);
    const QVariantList xdata =
        host.entity(chained[1]).callValues(QStringLiteral("GetXData"), {QStringLiteral("name")});
    EXPECT_TRUE(xdata.value(1).toList().isEmpty());

    for (const QString& h : chained) {
        EXPECT_EQ(host.colour(h), 1) << h.toStdString();
    }
    const QString hole =
        handleText(kFirstHandle + flatsample::kLinesPerPanel + flatsample::kOutlineLines);
    EXPECT_EQ(host.colour(hole), 256);
    EXPECT_EQ(host.colour(outlineHandles(0).back()), 256);

    spec().next();
    for (const QString& h : chained) {
        EXPECT_EQ(host.colour(h), 256) << h.toStdString();
    }
    for (const QString& h : outlineHandles(2)) {
        EXPECT_EQ(host.colour(h), 1) << h.toStdString();
    }
}

// Open chains are no parts: the status line counts them and names the gap.
TEST_F(FlatScan, OpenOutlinesAreCountedInTheStatusLine) {
    FlatHost host(*this, squareAndOpenChain());
    // The layer's thickness from the table, the name giving none.
    writeSettings(
        "[system]\r\nflat=1\r\ntol=1\r\nmin=16\r\nmax=16\r\n"
        "[flat]\r\nlayers=cut\r\nlayer thickness=Cut=16; PLY=12\r\n");
    NSpec->GetDataExecute();
    ASSERT_TRUE(linkActive());
    ASSERT_EQ(spec().recordCount(), 1);
    spec().first();
    EXPECT_EQ(field("X").toDouble(), 500);
    EXPECT_EQ(field("Y").toDouble(), 300);
    EXPECT_EQ(statusLine(),
              QStringLiteral("1 part; 1 open outline left out (largest gap 4 mm near 1002, 100)"));
}

// Without the search, a flat drawing gives no part, and the status line
// says why; a drawing of boards does not.
TEST_F(FlatScan, WithoutTheSearchAFlatDrawingSaysItLooksFlat) {
    FlatHost host(*this, sheet(2, "BOARD_18MM"));
    writeSettings("[system]\r\ntol=1\r\nmin=16\r\nmax=18\r\n");
    NSpec->GetDataExecute();
    ASSERT_TRUE(linkActive());
    EXPECT_EQ(spec().recordCount(), 0);
    EXPECT_EQ(statusLine(), QStringLiteral("No parts: the drawing looks flat. Turn on 'Find parts "
                                           "drawn as flat outlines' in the settings"));

    apptest::HostWithDrawing boards(*this, {{600, 300, 18}});
    NSpec->GetDataExecute();
    EXPECT_EQ(spec().recordCount(), 1);
    EXPECT_EQ(statusLine(), QString());
}

}  // namespace
