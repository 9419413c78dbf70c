// ReadLeaves: the parts that block references hold, instance by instance, as a
// few packed arrays (see CadBusContract.h); and HighlightInstance, which shows
// one of those instances in the view.
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QHash>
#include <optional>
#include <vector>

#include "BlockLeaves.h"
#include "BusError.h"
#include "CadBusContract.h"
#include "ColumnBytes.h"
#include "Document.h"
#include "MethodHandlers.h"

namespace cadhost {

namespace {

namespace members = cadbus::members;
namespace packed = cadbus::columns;

// A reference that could not be read whole, or an Item that failed.
struct LeafFailure {
    int index = 0;
    QString errorName;
    QString errorMessage;
};

QDBusArgument& operator<<(QDBusArgument& out, const LeafFailure& failure) {
    out.beginStructure();
    out << failure.index << failure.errorName << failure.errorMessage;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, LeafFailure& failure) {
    in.beginStructure();
    in >> failure.index >> failure.errorName >> failure.errorMessage;
    in.endStructure();
    return in;
}

void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<LeafFailure>();
        qDBusRegisterMetaType<QList<LeafFailure>>();
        return true;
    }();
    (void)registered;
}

// The reply's arrays as they fill.
class LeafReply {
public:
    void count(int n) { packed::append(mCounts, static_cast<std::int32_t>(n)); }

    void leaf(const QStringList& path, const QString& type, const QString& layer,
              const std::vector<std::optional<QString>>& xdata, const cad::Box& world,
              const cad::PartBox& own) {
        packed::append(mPaths, static_cast<std::int32_t>(path.size()));
        for (const QString& step : path) {
            packed::append(mPaths, pick(step));
        }
        packed::append(mPicks, pick(type));
        packed::append(mPicks, pick(layer));
        for (const std::optional<QString>& text : xdata) {
            packed::append(mPicks, text ? pick(*text) : std::int32_t{-1});
        }
        for (const cad::Vec3& v :
             {world.min, world.max, own.corner, own.axes[0], own.axes[1], own.axes[2], own.size}) {
            packed::append(mBoxes, v.x);
            packed::append(mBoxes, v.y);
            packed::append(mBoxes, v.z);
        }
    }

    [[nodiscard]] QVariantList values(const QList<LeafFailure>& failures) const {
        return {QVariant::fromValue(failures), mCounts, mPaths, mPicks, mBoxes, mTexts};
    }

private:
    std::int32_t pick(const QString& text) {
        auto at = mPositions.constFind(text);
        if (at == mPositions.cend()) {
            at = mPositions.insert(text, static_cast<std::int32_t>(mTexts.size()));
            mTexts.append(text);
        }
        return *at;
    }

    QByteArray mCounts, mPaths, mPicks, mBoxes;
    QStringList mTexts;
    QHash<QString, std::int32_t> mPositions;
};

// The text GetXData gives as value 1 under the application; nothing when
// nothing is stored there.
std::optional<QString> firstText(const cad::Entity& entity, const QString& application) {
    const std::vector<cad::XDataItem> items = entity.xdata(application);
    if (items.empty()) {
        return std::nullopt;
    }
    return items.front().value.toString();
}

}  // namespace

QVariantList modelSpaceReadLeaves(const MethodCall& call) {
    registerTypes();
    const QList<int> indices = batchIndices(members::kReadLeaves, call.argument(0));
    const QStringList applications = call.argument(1).toStringList();

    Document& document = *call.document;
    const cad::Drawing& drawing = document.drawing();
    QList<LeafFailure> failures;
    LeafReply reply;
    int listed = 0;
    bool full = false;
    for (int position = 0; position < indices.size(); ++position) {
        if (full) {
            reply.count(members::kNotRead);
            continue;
        }
        cad::Entity* entity = nullptr;
        const CallAnswer item = answerOf([&] {
            entity = &modelSpaceEntity(document, indices[position]);
            return QVariantList();
        });
        if (!entity) {
            failures.append({position, item.errorName, item.errorMessage});
            reply.count(members::kNotAReference);
            continue;
        }
        const cad::BlockLeaves read = cad::blockLeaves(drawing, *entity, members::kMaxLeaves);
        if (!read.isReference) {
            reply.count(members::kNotAReference);
            continue;
        }
        if (listed > 0 && listed + static_cast<int>(read.leaves.size()) > members::kMaxLeaves) {
            // This reference goes into the next reply, where it has room.
            full = true;
            reply.count(members::kNotRead);
            continue;
        }
        if (!read.faults.isEmpty()) {
            failures.append({position, QString::fromLatin1(errors::kNoExtents),
                             QStringLiteral("the %1 %2 cannot be read whole: %3")
                                 .arg(entity->type(), entity->handle(),
                                      read.faults.join(QStringLiteral("; ")))});
        }
        int n = 0;
        std::vector<std::optional<QString>> xdata(static_cast<std::size_t>(applications.size()));
        for (const cad::BlockLeaf& leaf : read.leaves) {
            const cad::Extents world = cad::leafExtents(drawing, leaf);
            if (!world.has()) {
                continue;
            }
            const cad::PartExtents own = cad::leafPartBox(drawing, leaf);
            if (!own.has()) {
                continue;
            }
            for (qsizetype a = 0; a < applications.size(); ++a) {
                xdata[static_cast<std::size_t>(a)] = firstText(*leaf.entity, applications[a]);
            }
            reply.leaf(leaf.path, leaf.entity->type(), leaf.layer, xdata, *world.box, *own.box);
            ++n;
        }
        reply.count(n);
        listed += n;
    }
    return reply.values(failures);
}

QVariantList entityHighlightInstance(const MethodCall& call) {
    Document& document = *call.document;
    const QStringList path = call.argument(0).toStringList();
    if (path.isEmpty()) {
        document.setHighlightedInstance({});
        return {};
    }
    const QString top = path.front().section(QLatin1Char(members::kCopySeparator), 0, 0);
    if (top.toUpper() != call.entity->handle() || document.drawing().inDefinition(*call.entity)) {
        throw BusError(errors::kInvalidArgument,
                       QStringLiteral("HighlightInstance: the path starts at %1, not at this "
                                      "reference %2")
                           .arg(path.front(), call.entity->handle()));
    }
    QString why;
    if (!cad::blockLeaf(document.drawing(), path, &why)) {
        throw BusError(errors::kNoSuchObject,
                       QStringLiteral("HighlightInstance: %1 names no part: %2")
                           .arg(path.join(QLatin1Char('/')), why));
    }
    document.setHighlightedInstance(path);
    return {};
}

}  // namespace cadhost
