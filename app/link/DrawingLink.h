#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "Object.h"
#include "Part.h"
#include "ReadAhead.h"

#include <map>
#include <optional>

class Tbase;

namespace dbgrid {
class SelectedRows;
}

// The link to the running drawing host: the references to its application
// and to the model space of the scanned drawing, and whether the table
// mirrors that model space (the Index and Handle of its rows refer to the
// entities of ModelSpaceRef). It fills the parts list from the drawing, and
// follows the parts list's moves and edits in the drawing. It reports what a
// window would show as signals and shows nothing itself.
class DrawingLink : public QObject {
    Q_OBJECT
public:
    explicit DrawingLink(Tbase& parts, QObject* parent = nullptr);
    ~DrawingLink() override;

    // The bus the host is looked for on: the session bus unless a test or a
    // tool names another.
    void setHostBus(const QDBusConnection& bus);
    // The grid's selected rows: a highlight waits while more than one is
    // selected.
    void setSelection(const dbgrid::SelectedRows* rows);

    [[nodiscard]] bool linkActive() const { return LinkActive; }
    [[nodiscard]] const automation::Object& application() const { return AutoCadApp; }
    [[nodiscard]] const automation::Object& modelSpace() const { return ModelSpaceRef; }

    // Attaches to the running host registered as "AutoCAD.Application",
    // through its application interface, and makes its window visible when
    // asked. Throws automation::Error when any step fails.
    [[nodiscard]] automation::Object ConnectToAutoCad(bool makeVisible) const;

    // Fills the parts list from the model space of the active drawing.
    void ScanDrawing();
    // The entity of the current row shows red, a left row's entity gets its
    // layer colour back, and a caption or type written into a row reaches
    // the entity's extended data. Each does nothing while the link is not
    // active.
    void HighlightEntity();
    void RestoreEntity();
    void StoreNameAndType();
    // Writes the grain mark of the parts with these handles into the drawing.
    void StoreGrain(const QSet<QString>& handles, bool grain);
    // Writes the edges of the parts with these handles into the drawing, in
    // one walk over its model space.
    void StoreEdges(const std::map<QString, PartEdges>& edges);

    // Drops the references to the host at program end.
    void ReleaseLink();

signals:
    // A scan reads the entities at positions 0 to lastPosition.
    void scanStarted(int lastPosition);
    void scanProgress(int position);
    // A scan completed: the link is active; then the drawing's name.
    void linkGained();
    void documentLinked(const QString& documentName);
    // The host no longer answers for a row's entity: the link is dropped and
    // the drawing scanned again; recoveryFinished follows that scan.
    void linkLost();
    void recoveryFinished();
    // A scan run to bring the table back in step with the drawing.
    void rebuildStarted();
    void rebuildFinished();
    // The host cannot be reached or fails a write.
    void hostUnreachable();
    // A scan listed the parts inside blocks, but these block references
    // could not be read whole: one line each, naming it and why.
    void blocksUnread(const QStringList& failures);
    // What a completed scan has to say beyond its rows: the parts drawn flat
    // and the open outlines it left out, or why a flat drawing gave none.
    void scanReported(const QString& text);

private:
    void regenerate();
    void rebuild();
    void recover();
    bool colourEntity(automation::Object& entity, int position, int colour);
    // The current row's path through blocks; empty for a model-space part.
    [[nodiscard]] QStringList currentBlockPath();
    // Shows the instance at `path` inside the current row's reference in the
    // host's view, or clears it for an empty path; a reference that is gone
    // or changed rebuilds the list.
    void showInstance(const QString& handle, const QStringList& path);
    // Colours every entity of a part drawn flat; false when the host no
    // longer answers for one of them.
    bool colourOutline(const QStringList& handles, int colour);
    // The entity of model space with this handle, reached through the object
    // path built from it; nothing when the host does not answer for it there.
    [[nodiscard]] std::optional<automation::Object> entityOfHandle(const QString& handle) const;
    // The reads of a walk over the model space for these handles, through
    // ReadColumns and ReadItems when the host offers them.
    [[nodiscard]] std::optional<automation::ReadAhead::Batches> walkBatches(
        const QSet<QString>& handles) const;
    // Calls `write` on each entity of the model space whose handle is in
    // `handles`; a host failure is reported once.
    template <typename Write>
    void writeToEntities(const QSet<QString>& handles, Write write);

    Tbase& mParts;
    const dbgrid::SelectedRows* mSelection = nullptr;
    QDBusConnection mBus;
    automation::Object AutoCadApp;
    automation::Object ModelSpaceRef;
    bool LinkActive = false;
    // Whether the host of ModelSpaceRef answers ReadItems, and ReadColumns:
    // learnt at each attach.
    bool mBatchReads = false;
    bool mColumnReads = false;
    // The entities of the outline of each part drawn flat that the last scan
    // listed, by the handle of its row.
    QHash<QString, QStringList> mOutlines;
};
