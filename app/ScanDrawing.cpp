// The scan: the parts table filled from the model space of the drawing that
// is active in the running host.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

#include <deque>
#include <optional>

#include "ActiveObject.h"
#include "AppPaths.h"
#include "DirectConnection.h"
#include "Grain.h"
#include "LangText.h"
#include "LinkState.h"
#include "PartAxes.h"
#include "PartBoards.h"
#include "PartRule.h"
#include "d_zak_pod.h"
#include "u_nspec.h"

automation::Object AutoCadApp;
automation::Object ModelSpaceRef;
bool LinkActive = false;

namespace {

const QString kApplicationInterface = QStringLiteral("AutoCAD.IAcadApplication");

// The reads of one entity, sent ahead of time: a scan changes nothing in the
// drawing, so the answers can be on their way while earlier entities are
// handled. Each answer is still taken, errors included, in the scan's order.
struct EntityReads {
    std::optional<automation::PendingResult> item;
    std::optional<automation::PendingResult> boundingBox;
    std::optional<automation::PendingResult> layerForFilter;
    std::optional<automation::PendingResult> layer;
    std::optional<automation::PendingResult> handle;
    std::optional<automation::PendingResult> tip;
    std::optional<automation::PendingResult> name;
    std::optional<automation::PendingResult> grain;
    std::optional<automation::Object> entity;
    bool itemFailed = false;
    bool askedPartBox = false;  // boundingBox holds the answer of GetPartBox
};

const QString kWorldBox = QStringLiteral("GetBoundingBox");
const QString kPartBox = QStringLiteral("GetPartBox");

class ReadAhead {
public:
    ReadAhead(const automation::Object& modelSpace, int count, bool partBoxes)
        : mModelSpace(modelSpace), mCount(count), mPartBoxes(partBoxes) {}

    // From now on the world box is asked, for a host that lacks the part box.
    void useWorldBoxes() { mPartBoxes = false; }

    // The reads of entity `index`, with those of the next entities sent.
    EntityReads& at(int index) {
        while (mFirst < index) {
            mWindow.pop_front();
            ++mFirst;
        }
        const int itemsAhead = std::min(mCount, index + kItemWindow);
        while (mFirst + static_cast<int>(mWindow.size()) < itemsAhead) {
            const int position = mFirst + static_cast<int>(mWindow.size());
            EntityReads reads;
            reads.item = mModelSpace.callAsync(QStringLiteral("Item"), {position});
            mWindow.push_back(std::move(reads));
        }
        const int readsAhead = std::min(itemsAhead, index + kReadWindow);
        for (int i = index; i < readsAhead; ++i) {
            sendReads(mWindow[static_cast<std::size_t>(i - mFirst)]);
        }
        return mWindow.front();
    }

private:
    static constexpr int kItemWindow = 96;
    static constexpr int kReadWindow = 48;

    void sendReads(EntityReads& reads) const {
        if (reads.entity || reads.itemFailed) {
            return;
        }
        try {
            reads.entity = reads.item->object();
        } catch (const automation::Error&) {
            reads.itemFailed = true;
            return;
        }
        const automation::Object& entity = *reads.entity;
        reads.askedPartBox = mPartBoxes;
        reads.boundingBox = entity.callAsync(mPartBoxes ? kPartBox : kWorldBox);
        reads.layerForFilter = entity.callAsync(QStringLiteral("Layer"));
        reads.layer = entity.callAsync(QStringLiteral("Layer"));
        reads.handle = entity.callAsync(QStringLiteral("Handle"));
        reads.tip = entity.callAsync(QStringLiteral("GetXData"), {QStringLiteral("tip")});
        reads.name = entity.callAsync(QStringLiteral("GetXData"), {QStringLiteral("name")});
        reads.grain = entity.callAsync(QStringLiteral("GetXData"), {kGrainApplication});
    }

    automation::Object mModelSpace;
    int mCount;
    bool mPartBoxes;
    int mFirst = 0;
    std::deque<EntityReads> mWindow;
};

std::optional<std::array<double, 3>> corner(const QVariant& value) {
    const auto numbers = value.value<QList<double>>();
    if (numbers.size() != 3) {
        return std::nullopt;
    }
    return std::array<double, 3>{numbers[0], numbers[1], numbers[2]};
}

struct BoxCorners {
    std::array<double, 3> lower;
    std::array<double, 3> upper;
};

// The box of an entity as two corners whose differences are its three extents:
// the world box's corners, or the origin and the sizes of the part box. A host
// that lacks the part box answers UnknownMethod; the world box is asked then,
// for this entity and every later one. Nothing when the entity has no box.
std::optional<BoxCorners> entityBox(EntityReads& entity, ReadAhead& reads) {
    try {
        const QVariantList box = entity.boundingBox->values();
        if (entity.askedPartBox) {
            const auto size = box.size() == 3 ? corner(box[2]) : std::nullopt;
            return size ? std::optional(BoxCorners{{0, 0, 0}, *size}) : std::nullopt;
        }
        const auto lower = box.size() == 2 ? corner(box[0]) : std::nullopt;
        const auto upper = box.size() == 2 ? corner(box[1]) : std::nullopt;
        return lower && upper ? std::optional(BoxCorners{*lower, *upper}) : std::nullopt;
    } catch (const automation::Error& e) {
        if (entity.askedPartBox && e.name().endsWith(QLatin1String(".UnknownMethod"))) {
            reads.useWorldBoxes();
            entity.askedPartBox = false;
            entity.boundingBox = entity.entity->callAsync(kWorldBox);
            return entityBox(entity, reads);
        }
    }
    return std::nullopt;
}

// Element 1 of the value array of an extended-data answer, or nothing.
std::optional<QString> extendedText(const automation::PendingResult& answer) {
    const QVariantList values = answer.values();
    if (values.size() < 2) {
        return std::nullopt;
    }
    const QVariantList texts = values[1].toList();
    if (texts.size() < 2) {
        return std::nullopt;
    }
    return texts[1].toString();
}

// The grain written in the drawing, or nothing when it holds none.
std::optional<bool> grainMark(const automation::PendingResult& answer) {
    try {
        if (const auto text = extendedText(answer)) {
            return *text == kGrainMarked;
        }
    } catch (const automation::Error&) {
    }
    return std::nullopt;
}

// Lets the progress bar, the status bar and the grid paint during a long
// scan, without letting the user's input in before the scan ends. Between
// the paints the table's controls are disabled: the grid catches up with all
// the rows posted since the last paint at once, instead of once per row.
class Repainter {
public:
    explicit Repainter(dataset::Table& table) : mTable(table), mDisabled(table) { mClock.start(); }
    void maybeRepaint() {
        if (mClock.elapsed() >= 100) {
            mTable.enableControls();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            mTable.disableControls();
            mClock.restart();
        }
    }

private:
    dataset::Table& mTable;
    dataset::DisabledControls mDisabled;
    QElapsedTimer mClock;
};

QDBusConnection& hostBus() {
    static QDBusConnection bus = QDBusConnection::sessionBus();
    return bus;
}

}  // namespace

void setHostBus(const QDBusConnection& bus) {
    hostBus() = bus;
}

automation::Object ConnectToAutoCad(bool makeVisible) {
    const automation::Object running =
        automation::getActiveObject(QStringLiteral("AutoCAD.Application"), hostBus());
    // The cast: a first call through the application interface, which any
    // other object refuses.
    automation::Object application = running.as(kApplicationInterface);
    application.call(QStringLiteral("ActiveDocument"));
    // A scan makes several calls per entity: they go straight to the host
    // when it offers a direct connection, and over the bus otherwise.
    try {
        application = automation::connectDirect(application);
    } catch (const automation::Error&) {
    }
    if (makeVisible) {
        application.call(QStringLiteral("Visible"), {true});
    }
    return application;
}

void showLinkMessage() {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Detalex"), LangText(QStringLiteral("k4")),
                    QMessageBox::Ok, NSpec);
    box.setObjectName(QStringLiteral("k4"));
    box.exec();
}

void ReleaseLink() {
    AutoCadApp = automation::Object();
    ModelSpaceRef = automation::Object();
    LinkActive = false;
}

void ScanDrawing() {
    LinkActive = false;
    const ThicknessBounds bounds =
        readThicknessBounds(dataFolder() + QStringLiteral("setting.ini"));
    const bool alongAxes = readMeasureAlongAxes(dataFolder() + QStringLiteral("setting.ini"));

    try {
        AutoCadApp = ConnectToAutoCad(true);
        ModelSpaceRef = AutoCadApp.callObject(QStringLiteral("ActiveDocument"))
                            .callObject(QStringLiteral("ModelSpace"));
    } catch (const automation::Error&) {
        showLinkMessage();
        return;
    }

    const int count = ModelSpaceRef.call(QStringLiteral("Count")).toInt();
    if (count == 0) {
        return;
    }

    dataset::Table& spec = base->spec;
    base->QSpec.close();
    base->QSpec.sql().clear();
    base->QSpec.sql().append(QStringLiteral("delete from spec;"));
    base->QSpec.execSql();
    spec.close();
    spec.open();
    PartBoards boards(dataFolder() + spec.tableName());
    boards.clear();

    QProgressBar* progress = NSpec->ProgressBar1;
    progress->setRange(0, count - 1);
    {
        ReadAhead reads(ModelSpaceRef, count, alongAxes);
        Repainter repainter(spec);
        for (int i = 0; i < count; ++i) {
            progress->setValue(i);
            repainter.maybeRepaint();
            EntityReads& entity = reads.at(i);
            if (entity.itemFailed) {
                continue;
            }
            const std::optional<BoxCorners> box = entityBox(entity, reads);
            if (!box) {
                continue;
            }
            if (entity.layerForFilter->value().toString() == QLatin1String("obl")) {
                continue;
            }
            const std::optional<PartSize> size = partSize(box->lower, box->upper, bounds);
            if (!size) {
                continue;
            }
            const QString layer = entity.layer->value().toString();
            const QString handle = entity.handle->value().toString();

            QString tip = QStringLiteral("Каркас");
            QString caption;
            try {
                if (const auto text = extendedText(*entity.tip)) {
                    tip = *text;
                    if (const auto nameText = extendedText(*entity.name)) {
                        caption = *nameText;
                    }
                }
            } catch (const automation::Error&) {
            }

            spec.insert();
            spec.fieldByName(QStringLiteral("X")).setValue(size->x);
            spec.fieldByName(QStringLiteral("Y")).setValue(size->y);
            spec.fieldByName(QStringLiteral("Name")).setValue(caption);
            spec.fieldByName(QStringLiteral("Kol_vo")).setValue(1);
            spec.fieldByName(QStringLiteral("Sloy")).setValue(layer);
            spec.fieldByName(QStringLiteral("Tip")).setValue(tip);
            spec.fieldByName(QStringLiteral("Handle")).setValue(handle);
            spec.fieldByName(QStringLiteral("Index")).setValue(i);
            spec.post();
            boards.store(handle, {size->thickness, layer, grainMark(*entity.grain)});
        }
    }

    LinkActive = true;
    NSpec->discon->hide();
    const QString document = AutoCadApp.callObject(QStringLiteral("ActiveDocument"))
                                 .call(QStringLiteral("Name"))
                                 .toString();
    NSpec->con->setText(QStringLiteral("Connection to ") + document + QStringLiteral(" comlited"));
    NSpec->setWindowTitle(QLatin1Char('"') + document + QLatin1Char('"') +
                          QStringLiteral(" - Detalex"));
    NSpec->con->show();
    progress->setValue(0);
}

void TNSpec::GetDataExecute() {
    ScanDrawing();
}
