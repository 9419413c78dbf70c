/*
 * Implements the data module. The constructor turns the table's callbacks into signals.
 * DataModuleCreate points everything at the data folder and opens the store, which is held in
 * mStore once it is made. A scan calls startRefill, then insertPart for each part, then endRefill.
 * insertPart posts the eight fields through spec, learns the posted row in specAfterPost through
 * mPosting, and stages the rest in the store. totals() uses the running sums during a refill and
 * runs the sum statements otherwise.
 */
#include "d_zak_pod.h"

#include "AppPaths.h"
#include "PartStore.h"

Tbase::Tbase(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("base"));
    spec.setObjectName(QStringLiteral("spec"));
    spec.setTableName(kSpecFile);
    spec.setFieldDefs(specFieldDefs());
    // totals() replaces this statement before each use.
    QSpec.sql().append(specsql::kSumOfAmountsAtCreation);
    SpecGroup.sql().append(specsql::kGroups);

    spec.onAfterPost = [this] { specAfterPost(); };
    spec.onBeforeScroll = [this] { specBeforeScroll(); };
    spec.onAfterScroll = [this] { specAfterScroll(); };
    spec.onFieldChange = [this](dataset::Field& field) {
        if (field.name() == specfield::kName) {
            specNameChange(field);
        } else if (field.name() == specfield::kTip) {
            specTipChange(field);
        }
    };
}

Tbase::~Tbase() {
    DataModuleDestroy();
}

void Tbase::DataModuleCreate() {
    const QString folder = dataFolder();
    spec.setDatabaseName(folder);
    QSpec.setDatabaseName(folder);
    SpecGroup.setDatabaseName(folder);
    (void)store();
    SpecGroup.open();
}

void Tbase::DataModuleDestroy() {
    spec.close();
}

QString Tbase::tableFile() const {
    return dataFolder() + spec.tableName();
}

PartStore& Tbase::store() {
    // When the constructor throws, mStore stays empty, so every later call tries again and throws
    // again.
    if (!mStore) {
        mStore = std::make_unique<PartStore>(tableFile());
    }
    return *mStore;
}

QString Tbase::currentText(const QString& field) {
    return spec.fieldByName(field).asString();
}

int Tbase::currentIndex() {
    return spec.fieldByName(specfield::kIndex).asInteger();
}

PartTotals Tbase::totals() {
    if (mRefilling) {
        return mRunning.totals();
    }
    (void)store();
    const auto runSum = [this](const QString& statement) {
        QSpec.close();
        QSpec.sql().clear();
        QSpec.sql().append(statement);
        QSpec.open();
    };
    PartTotals totals;
    runSum(specsql::kSumOfAmounts);
    totals.amount = QSpec.asString(specsql::kSum);
    QSpec.close();
    runSum(specsql::kSumOfAreas);
    totals.squareMetres = QSpec.asFloat(specsql::kSum) / 1000000;
    QSpec.close();
    return totals;
}

void Tbase::startRefill() {
    PartStore& parts = store();
    // The transaction begins before the flush and the delete, so both are undone with the scan's
    // rows if the refill fails.
    mRefill = std::make_unique<dataset::Transaction>(tableFile());
    try {
        // Whatever a failed write before left staged goes with the rows.
        parts.flush();
        QSpec.close();
        QSpec.sql().clear();
        QSpec.sql().append(specsql::kEmpty);
        QSpec.execSql();
        spec.close();
        spec.open();
    } catch (...) {
        // mRefilling stays false, so totals() keeps querying the file.
        mRefill.reset();
        throw;
    }
    // The running sums restart only once the table is empty, so they start from zero together with
    // it.
    mRunning.clear();
    mRefilling = true;
}

void Tbase::endRefill() {
    // Cleared first, so totals() reads the file again whatever happens below.
    mRefilling = false;
    // Moving the transaction out leaves mRefill empty even when the commit throws.
    const std::unique_ptr<dataset::Transaction> refill = std::move(mRefill);
    try {
        if (mStore) {
            mStore->flush();
        }
        if (refill) {
            refill->commit();
        }
    } catch (...) {
        refill->rollback();
        // Listeners are told on failure too, before the rethrow, so they can take the totals from
        // the file again.
        emit refillEnded();
        throw;
    }
    emit refillEnded();
}

void Tbase::insertPart(const Part& part) {
    spec.insert();
    // An empty optional leaves the field as insert() left it.
    const auto setOrClear = [this](const QString& field, const auto& value) {
        if (value) {
            spec.fieldByName(field).setValue(*value);
        }
    };
    setOrClear(specfield::kX, part.x);
    setOrClear(specfield::kY, part.y);
    spec.fieldByName(specfield::kName).setValue(part.name);
    setOrClear(specfield::kAmount, part.amount);
    spec.fieldByName(specfield::kLayer).setValue(part.layer);
    spec.fieldByName(specfield::kTip).setValue(part.tip);
    spec.fieldByName(specfield::kHandle).setValue(part.handle);
    setOrClear(specfield::kIndex, part.index);
    // The totals take the values from here: reading the posted row back
    // would cost a read of the file per row.
    mPosting = &part;
    mPostedRow = 0;
    try {
        spec.post();
    } catch (...) {
        mPosting = nullptr;
        throw;
    }
    mPosting = nullptr;
    // The store keys the extra data by the rowid taken in specAfterPost, never by the handle.
    Part stored = part;
    stored.row = mPostedRow;
    store().stage(stored);
}

void Tbase::specAfterPost() {
    if (mPosting != nullptr) {
        // The posted row is current until the move below.
        mPostedRow = spec.bookmark();
        if (mRefilling) {
            // Missing values count as 0, so a part without an amount adds nothing to either sum.
            mRunning.add(mPosting->amount.value_or(0), mPosting->x.value_or(0),
                         mPosting->y.value_or(0));
        }
    }
    emit afterPost();
    // Unless the posted row is the last one, the cursor steps on to the following row.
    if (spec.recNo() != spec.recordCount()) {
        spec.next();
    }
}

void Tbase::specBeforeScroll() {
    emit beforeScroll();
}

void Tbase::specAfterScroll() {
    emit afterScroll();
}

void Tbase::specNameChange(dataset::Field&) {
    emit nameOrTipChanged();
}

void Tbase::specTipChange(dataset::Field&) {
    emit nameOrTipChanged();
}
