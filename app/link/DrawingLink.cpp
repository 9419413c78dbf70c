#include "DrawingLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

#include "ActiveObject.h"
#include "BlockScan.h"
#include "CadBusContract.h"
#include "CuttingSettings.h"
#include "DirectConnection.h"
#include "Edges.h"
#include "FlatScan.h"
#include "FlatSettings.h"
#include "Grain.h"
#include "ItemReads.h"
#include "PartRule.h"
#include "PartStore.h"
#include "ReadAhead.h"
#include "ScanReads.h"
#include "SelectedRows.h"
#include "SettingValues.h"
#include "ThicknessSettings.h"
#include "d_zak_pod.h"

namespace {

namespace members = cadbus::members;

QString member(const char* name) {
    return QString::fromLatin1(name);
}

constexpr int kRed = 1;
// The type of a part whose entity names none.
const QString kDefaultTip = QStringLiteral("Каркас");
constexpr int kByLayer = 256;

// The extended data a part drawn flat brings along with its outline.
QStringList flatApplications() {
    return {QStringLiteral("tip"), QStringLiteral("name"), kGrainApplication, kEdgesApplication};
}

// A GetXData answer for one application of a part drawn flat.
automation::PendingResult flatXData(const FlatOutline& outline, const QString& application) {
    const auto it = outline.xdata.find(application);
    return automation::PendingResult(it == outline.xdata.end() ? QVariantList{} : it->second);
}

// The row of a part drawn flat, or nothing when its board's thickness is
// outside the filter.
std::optional<Part> flatPart(const FlatOutline& outline, const FlatSettings& flat,
                             const ThicknessBounds& bounds, const CuttingSettings& cutting,
                             bool axes) {
    const double thickness = flat.thicknessOf(outline.layer);
    if (thickness < bounds.lower || thickness > bounds.upper) {
        return std::nullopt;
    }
    Part part;
    // nearbyint rounds halves to the even neighbour, as for any part.
    part.x = std::nearbyint(outline.x);
    part.y = std::nearbyint(outline.y);
    part.amount = 1;
    part.layer = outline.layer;
    part.handle = outline.handles.front();
    part.tip = kDefaultTip;
    if (const auto tip = extendedText(flatXData(outline, QStringLiteral("tip")))) {
        part.tip = *tip;
        if (const auto name = extendedText(flatXData(outline, QStringLiteral("name")))) {
            part.name = *name;
        }
    }
    part.thickness = thickness;
    part.material = part.layer;
    part.grain = grainMark(flatXData(outline, kGrainApplication));
    part.edges =
        edgesMark(flatXData(outline, kEdgesApplication)).value_or(cutting.edgesFor(part.tip));
    if (axes) {
        part.ownSizes = std::array<double, 3>{*part.x, *part.y, thickness};
    }
    return part;
}

// Whether a box lies in a plane of the world's axes, as a flat drawing's
// lines and outlines do.
bool flatBox(const BoxCorners& box) {
    for (std::size_t i = 0; i < 3; ++i) {
        if (std::fabs(box.upper[i] - box.lower[i]) < 1e-9) {
            return true;
        }
    }
    return false;
}

// Lets the progress, the totals and the grid paint during a long scan,
// without letting the user's input in before the scan ends. Between the
// paints the table's controls are disabled: the grid catches up with all the
// rows posted since the last paint at once, instead of once per row.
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

// A refill of the parts list that ends however the scan does. A scan that
// stops on an error keeps the rows it posted, as one that ends keeps all.
class Refill {
public:
    explicit Refill(Tbase& parts) : mParts(parts) { mParts.startRefill(); }
    ~Refill() {
        if (!mFinished) {
            try {
                mParts.endRefill();
            } catch (const std::exception&) {
                // The error that stopped the scan is the one reported; with
                // its rows not kept, the table holds those from before it.
            }
        }
    }
    Refill(const Refill&) = delete;
    Refill& operator=(const Refill&) = delete;

    // Ends the refill where a failure to keep its rows reaches the caller.
    void finish() {
        mFinished = true;
        mParts.endRefill();
    }

private:
    Tbase& mParts;
    bool mFinished = false;
};

}  // namespace

DrawingLink::DrawingLink(Tbase& parts, QObject* parent)
    : QObject(parent), mParts(parts), mBus(QDBusConnection::sessionBus()) {
    connect(&mParts, &Tbase::beforeScroll, this, &DrawingLink::RestoreEntity);
    connect(&mParts, &Tbase::afterScroll, this, &DrawingLink::HighlightEntity);
    connect(&mParts, &Tbase::nameOrTipChanged, this, &DrawingLink::StoreNameAndType);
}

DrawingLink::~DrawingLink() = default;

void DrawingLink::setHostBus(const QDBusConnection& bus) {
    mBus = bus;
}

void DrawingLink::setSelection(const dbgrid::SelectedRows* rows) {
    mSelection = rows;
}

automation::Object DrawingLink::ConnectToAutoCad(bool makeVisible) const {
    const automation::Object running =
        automation::getActiveObject(QString::fromLatin1(cadbus::kService), mBus);
    // The cast: a first call through the application interface, which any
    // other object refuses.
    automation::Object application =
        running.as(QString::fromLatin1(cadbus::interfaces::kApplication));
    application.call(member(members::kActiveDocument));
    // A scan makes several calls per entity: they go straight to the host
    // when it offers a direct connection, and over the bus otherwise.
    try {
        application = automation::connectDirect(application);
    } catch (const automation::Error&) {
    }
    if (makeVisible) {
        application.call(member(members::kVisible), {true});
    }
    return application;
}

void DrawingLink::ReleaseLink() {
    AutoCadApp = automation::Object();
    ModelSpaceRef = automation::Object();
    LinkActive = false;
}

void DrawingLink::ScanDrawing() {
    LinkActive = false;
    const ThicknessSettings settings = ThicknessSettings::load(settingsPath());
    const ThicknessBounds bounds = settings.bounds();
    bool partBoxes = settings.measureAlongAxes();
    const bool insideBlocks = settings.partsInsideBlocks();
    const bool axes = partBoxes;
    const FlatSettings flat = FlatSettings::load(settingsPath());
    // The default edges of each part type. Wrong cutting settings are the
    // plan's to report: the parts list is filled without defaults then.
    CuttingSettings cutting;
    try {
        cutting = readCuttingSettings(settingsPath());
    } catch (const CuttingSettingsError&) {
        cutting.typeEdges.clear();
    }

    try {
        AutoCadApp = ConnectToAutoCad(true);
        ModelSpaceRef = AutoCadApp.callObject(member(members::kActiveDocument))
                            .callObject(member(members::kModelSpace));
    } catch (const automation::Error&) {
        emit hostUnreachable();
        return;
    }

    const int count = ModelSpaceRef.call(member(members::kCount)).toInt();
    if (count == 0) {
        return;
    }
    // Whether the host answers runs of entities in one reply, from what it
    // lists; a host that still refuses is read with single calls.
    mBatchReads = automation::offersItemReads(ModelSpaceRef);
    mColumnReads = mBatchReads && automation::offersColumnReads(ModelSpaceRef);
    if (mBatchReads && partBoxes) {
        // Whether entities answer the part box is told by the first one, as
        // its single call would; a host without it gives world boxes.
        try {
            (void)ModelSpaceRef.callObject(member(members::kItem), {0})
                .callValues(member(members::kGetPartBox));
        } catch (const automation::Error& e) {
            if (e.name().endsWith(QLatin1String(".UnknownMethod"))) {
                partBoxes = false;
            }
        }
    }

    // With parts inside blocks, what every reference holds is read first;
    // the references themselves make no rows. A reference that cannot be
    // read whole lists what it can; the scan goes on and says so.
    BlockLeaves blockLeaves;
    // The edges written on a part of a block definition, which all its
    // instances share: read once per part, by its handle.
    std::map<QString, std::optional<PartEdges>> edgesOfLeaf;
    const auto leafEdges = [&](const QString& handle) {
        auto found = edgesOfLeaf.find(handle);
        if (found == edgesOfLeaf.end()) {
            std::optional<PartEdges> edges;
            if (const std::optional<automation::Object> entity = entityOfHandle(handle)) {
                try {
                    edges = edgesOfXData(
                        entity->callValues(member(members::kGetXData), {kEdgesApplication}));
                } catch (const automation::Error&) {
                }
            }
            found = edgesOfLeaf.emplace(handle, edges).first;
        }
        return found->second;
    };
    if (insideBlocks) {
        try {
            blockLeaves = readBlockLeaves(ModelSpaceRef, count);
        } catch (const automation::Error& e) {
            blockLeaves.failures.append(
                QStringLiteral("the parts inside blocks could not be read: %1 (%2)")
                    .arg(e.message(), e.name()));
        }
    }
    // Parts drawn flat come from the host's outlines; the entities of their
    // outlines and cut-outs make no rows of their own. A part's row is posted
    // where its own entity stands in model space.
    mOutlines.clear();
    FlatOutlines outlines;
    if (flat.enabled) {
        try {
            outlines = readFlatOutlines(ModelSpaceRef,
                                        {flat.layers, axes, flatApplications(), flat.leftOut});
        } catch (const automation::Error& e) {
            if (!e.name().endsWith(QLatin1String(".UnknownMethod"))) {
                throw;
            }
        }
    }
    QHash<QString, qsizetype> ownEntities;
    QSet<QString> consumed;
    for (qsizetype k = 0; k < qsizetype(outlines.parts.size()); ++k) {
        const FlatOutline& outline = outlines.parts[static_cast<std::size_t>(k)];
        ownEntities.insert(outline.handles.front(), k);
        for (const QStringList* list : {&outline.handles, &outline.cutOutHandles}) {
            for (const QString& handle : *list) {
                consumed.insert(handle);
            }
        }
    }
    const auto consumedEntity = [&consumed](automation::ItemReads& entity) {
        return !consumed.isEmpty() && consumed.contains(entity.answer(kHandle).value().toString());
    };
    int rows = 0;
    int boxes = 0;
    int flatBoxes = 0;

    {
        Refill refill(mParts);
        emit scanStarted(count - 1);

        const std::vector<automation::Read> partBoxReads = scanReads(true);
        const std::vector<automation::Read> worldBoxReads = scanReads(false);
        // Box and layer of every entity come first; the rest only for the
        // entities the filter keeps.
        std::optional<automation::ReadAhead::Batches> batches;
        if (mBatchReads) {
            batches = automation::ReadAhead::Batches{};
            // With outlines, the handle too: their entities are left out.
            batches->firstReads = consumed.isEmpty() ? kLayer : kHandle + 1;
            batches->columns = mColumnReads;
            batches->wantsRest = [&bounds, &consumed](const automation::ItemReads& entity) {
                if (!consumed.isEmpty()) {
                    try {
                        if (consumed.contains(entity.answer(kHandle).value().toString())) {
                            return false;
                        }
                    } catch (const automation::Error&) {
                        return false;
                    }
                }
                return keptByFilter(entity, bounds);
            };
        }
        automation::ReadAhead reads(
            ModelSpaceRef, count, [&](int) { return partBoxes ? partBoxReads : worldBoxReads; }, {},
            batches);
        Repainter repainter(mParts.spec);
        // The progress moves in steps a bar can show; a scan that stops
        // inside the loop still leaves it at the entity it stopped on.
        const int progressStep = std::max(1, count / 1000);
        for (int i = 0; i < count; ++i) {
            if (i % progressStep == 0) {
                emit scanProgress(i);
            }
            repainter.maybeRepaint();
            if (const auto reference = blockLeaves.references.find(i);
                reference != blockLeaves.references.end()) {
                for (const automation::Leaf& leaf : reference->second.leaves) {
                    if (std::optional<Part> part =
                            leafPart(leaf, i, partBoxes, bounds, kDefaultTip)) {
                        part->edges =
                            leafEdges(part->blockPath.last()).value_or(cutting.edgesFor(part->tip));
                        mParts.insertPart(*part);
                        ++rows;
                    }
                }
                continue;
            }
            try {
                automation::ItemReads& entity = reads.at(i);
                if (entity.itemFailed()) {
                    continue;
                }
                if (consumedEntity(entity)) {
                    const QString handle = entity.answer(kHandle).value().toString();
                    if (const auto own = ownEntities.constFind(handle); own != ownEntities.cend()) {
                        const FlatOutline& outline = outlines.parts[static_cast<std::size_t>(*own)];
                        if (std::optional<Part> part =
                                flatPart(outline, flat, bounds, cutting, axes)) {
                            part->index = i;
                            mParts.insertPart(*part);
                            mOutlines.insert(handle, outline.handles);
                            ++rows;
                        }
                    }
                    continue;
                }
                const std::optional<BoxCorners> box = entityBox(entity, partBoxes);
                if (!box) {
                    continue;
                }
                ++boxes;
                if (flatBox(*box)) {
                    ++flatBoxes;
                }
                if (entity.answer(kLayerForFilter).value().toString() == QLatin1String("obl")) {
                    continue;
                }
                const std::optional<PartSize> size = partSize(box->lower, box->upper, bounds);
                if (!size) {
                    continue;
                }
                Part part;
                part.x = size->x;
                part.y = size->y;
                part.amount = 1;
                part.layer = entity.answer(kLayer).value().toString();
                part.handle = entity.answer(kHandle).value().toString();
                part.tip = kDefaultTip;
                try {
                    if (const auto text = extendedText(entity.answer(kTip))) {
                        part.tip = *text;
                        if (const auto nameText = extendedText(entity.answer(kName))) {
                            part.name = *nameText;
                        }
                    }
                } catch (const automation::Error&) {
                }
                part.index = i;
                part.thickness = size->thickness;
                part.material = part.layer;
                part.grain = grainMark(entity.answer(kGrain));
                part.edges = edgesMark(entity.answer(kEdges)).value_or(cutting.edgesFor(part.tip));
                if (partBoxes) {
                    part.ownSizes = std::array<double, 3>{size->x, size->y, size->thickness};
                }
                mParts.insertPart(part);
                ++rows;
            } catch (...) {
                emit scanProgress(i);
                throw;
            }
        }
        // Ended here rather than when the scope ends, so that a failure to
        // keep the rows reaches the caller like any other failure of the scan.
        refill.finish();
    }

    if (!blockLeaves.failures.isEmpty()) {
        emit blocksUnread(blockLeaves.failures);
    }
    LinkActive = true;
    emit linkGained();
    const QString document = AutoCadApp.callObject(member(members::kActiveDocument))
                                 .call(member(members::kName))
                                 .toString();
    emit documentLinked(document);
    if (flat.enabled) {
        emit scanReported(flatScanReport(rows, outlines));
    } else if (rows == 0 && boxes > 0 && flatBoxes * 2 > boxes) {
        emit scanReported(
            QStringLiteral("No parts: the drawing looks flat. Turn on 'Find parts drawn as flat "
                           "outlines' in the settings"));
    }
}

void DrawingLink::regenerate() {
    AutoCadApp.callObject(member(members::kActiveDocument)).call(member(members::kRegen), {0});
}

void DrawingLink::rebuild() {
    emit rebuildStarted();
    ScanDrawing();
    emit rebuildFinished();
}

void DrawingLink::recover() {
    emit linkLost();
    LinkActive = false;
    rebuild();
    emit recoveryFinished();
}

bool DrawingLink::colourEntity(automation::Object& entity, int position, int colour) {
    try {
        entity = ModelSpaceRef.callObject(member(members::kItem), {position});
        entity.call(member(members::kColor), {colour});
        return true;
    } catch (const automation::Error&) {
        return false;
    }
}

bool DrawingLink::colourOutline(const QStringList& handles, int colour) {
    for (const QString& handle : handles) {
        const std::optional<automation::Object> entity = entityOfHandle(handle);
        if (!entity) {
            return false;
        }
        try {
            entity->call(member(members::kColor), {colour});
        } catch (const automation::Error&) {
            return false;
        }
    }
    return true;
}

void DrawingLink::HighlightEntity() {
    if (!LinkActive) {
        return;
    }
    if (mSelection != nullptr && mSelection->count() > 1) {
        return;
    }
    const QString handle = mParts.currentText(specfield::kHandle);
    if (handle.isEmpty()) {
        return;
    }
    if (const QStringList path = currentBlockPath(); !path.isEmpty()) {
        showInstance(handle, path);
        return;
    }
    if (const auto outline = mOutlines.constFind(handle); outline != mOutlines.cend()) {
        if (!colourOutline(*outline, kRed)) {
            recover();
            return;
        }
        regenerate();
        return;
    }
    automation::Object entity;
    if (!colourEntity(entity, mParts.currentIndex(), kRed)) {
        recover();
        return;
    }
    if (entity.call(member(members::kHandle)).toString() != handle) {
        rebuild();
        return;
    }
    regenerate();
}

void DrawingLink::RestoreEntity() {
    if (!LinkActive) {
        return;
    }
    const QString handle = mParts.currentText(specfield::kHandle);
    if (handle.isEmpty()) {
        return;
    }
    if (!currentBlockPath().isEmpty()) {
        showInstance(handle, {});
        return;
    }
    if (const auto outline = mOutlines.constFind(handle); outline != mOutlines.cend()) {
        if (!colourOutline(*outline, kByLayer)) {
            recover();
            return;
        }
        regenerate();
        return;
    }
    automation::Object entity;
    if (!colourEntity(entity, mParts.currentIndex(), kByLayer)) {
        recover();
        return;
    }
    regenerate();
    if (entity.call(member(members::kHandle)).toString() != handle) {
        rebuild();
    }
}

QStringList DrawingLink::currentBlockPath() {
    if (mParts.spec.isEmpty()) {
        return {};
    }
    return mParts.store().blockPath(mParts.spec.bookmark());
}

void DrawingLink::showInstance(const QString& handle, const QStringList& path) {
    automation::Object reference;
    try {
        reference = ModelSpaceRef.callObject(member(members::kItem), {mParts.currentIndex()});
    } catch (const automation::Error&) {
        recover();
        return;
    }
    try {
        // The row's reference is no longer at its position, or no longer
        // holds the part (its block was changed): the list is stale.
        if (reference.call(member(members::kHandle)).toString() != handle) {
            rebuild();
            return;
        }
        reference.call(member(members::kHighlightInstance), {path});
    } catch (const automation::Error&) {
        rebuild();
    }
}

template <typename Write>
void DrawingLink::writeToEntities(const QSet<QString>& handles, Write write) {
    try {
        const int count = ModelSpaceRef.call(member(members::kCount)).toInt();
        automation::ReadAhead reads(
            ModelSpaceRef, count,
            [handle = std::vector<automation::Read>{{member(members::kHandle)}}](int) {
                return handle;
            },
            {64, 32}, walkBatches(handles));
        QSet<QString> left = handles;
        for (int i = 0; i < count; ++i) {
            automation::ItemReads& entity = reads.at(i);
            if (entity.itemFailed()) {
                (void)entity.item();  // the host's error ends the walk
            }
            const QString handle = entity.answer(0).value().toString();
            if (handles.contains(handle)) {
                write(entity.item());
                left.remove(handle);
            }
        }
        // A part inside a block is no entity of model space: it is reached
        // by its handle in its block definition.
        for (const QString& handle : left) {
            if (const std::optional<automation::Object> entity = entityOfHandle(handle)) {
                write(*entity);
            }
        }
    } catch (const automation::Error&) {
        emit hostUnreachable();
    }
}

void DrawingLink::StoreNameAndType() {
    if (!LinkActive) {
        return;
    }
    const QList<qint16> codes{1001, 1000};
    const QString caption = mParts.currentText(specfield::kName);
    const QString tip = mParts.currentText(specfield::kTip);
    const QString handle = mParts.currentText(specfield::kHandle);
    // A part inside a block keeps its captions on its entity in the block
    // definition, which every instance shares.
    const QStringList path = currentBlockPath();
    const QString target = path.isEmpty() ? handle : path.last();
    const auto write = [&](const automation::Object& entity) {
        const QString setXData = member(members::kSetXData);
        entity.call(setXData,
                    {QVariant::fromValue(codes), QVariantList{QStringLiteral("tip"), tip}});
        entity.call(setXData,
                    {QVariant::fromValue(codes), QVariantList{QStringLiteral("name"), caption}});
    };
    // Handles are unique in a drawing, so the entity reached through its
    // handle is the one the walk would find; the walk stays for a handle the
    // host does not answer for that way.
    if (const std::optional<automation::Object> entity = entityOfHandle(target)) {
        try {
            write(*entity);
        } catch (const automation::Error&) {
            emit hostUnreachable();
        }
        return;
    }
    if (!path.isEmpty()) {
        // No walk over model space reaches an entity inside a block.
        emit hostUnreachable();
        return;
    }
    writeToEntities({handle}, write);
}

std::optional<automation::Object> DrawingLink::entityOfHandle(const QString& handle) const {
    // A handle is a hexadecimal number; any other text makes no object path.
    static const QRegularExpression hexadecimal(QStringLiteral("^[0-9A-Fa-f]{1,16}$"));
    const QString space = ModelSpaceRef.path();
    const QString suffix = QLatin1Char('/') + member(cadbus::paths::kModelSpace);
    if (!hexadecimal.match(handle).hasMatch() || !space.endsWith(suffix)) {
        return std::nullopt;
    }
    const QString path = space.left(space.size() - suffix.size()) + QLatin1Char('/') +
                         member(cadbus::paths::kEntity) + QLatin1Char('/') + handle;
    const automation::Object entity(ModelSpaceRef.connection(), ModelSpaceRef.service(), path,
                                    member(cadbus::interfaces::kEntity));
    try {
        // The host finds handles whatever their case; the walk compares
        // them exactly, and so does this.
        if (entity.call(member(members::kHandle)).toString() == handle) {
            return entity;
        }
    } catch (const automation::Error&) {
    }
    return std::nullopt;
}

std::optional<automation::ReadAhead::Batches> DrawingLink::walkBatches(
    const QSet<QString>& handles) const {
    if (!mBatchReads) {
        return std::nullopt;
    }
    // The handles of every entity, and the entity itself only for those that
    // are written to.
    automation::ReadAhead::Batches batches;
    batches.firstReads = 1;
    batches.columns = mColumnReads;
    batches.wantsRest = [&handles](const automation::ItemReads& entity) {
        try {
            return handles.contains(entity.answer(0).value().toString());
        } catch (const automation::Error&) {
            return false;
        }
    };
    return batches;
}

void DrawingLink::StoreEdges(const std::map<QString, PartEdges>& edges) {
    if (!LinkActive || edges.empty()) {
        return;
    }
    QSet<QString> handles;
    for (const auto& [handle, _] : edges) {
        handles.insert(handle);
    }
    const QList<qint16> codes{1001, 1000, 1000, 1000, 1000};
    writeToEntities(handles, [&](const automation::Object& entity) {
        const PartEdges& bands = edges.at(entity.call(member(members::kHandle)).toString());
        QVariantList values{kEdgesApplication};
        for (const QString& band : bands) {
            values << band;
        }
        entity.call(member(members::kSetXData), {QVariant::fromValue(codes), values});
    });
}

void DrawingLink::StoreGrain(const QSet<QString>& handles, bool grain) {
    if (!LinkActive) {
        return;
    }
    const QList<qint16> codes{1001, 1000};
    const QVariantList values{kGrainApplication, grain ? kGrainMarked : kGrainUnmarked};
    writeToEntities(handles, [&](const automation::Object& entity) {
        entity.call(member(members::kSetXData), {QVariant::fromValue(codes), values});
    });
}
