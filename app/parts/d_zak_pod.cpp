#include "d_zak_pod.h"

#include "AppPaths.h"
#include "PartsTable.h"

Tbase::Tbase(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("base"));
    spec.setObjectName(QStringLiteral("spec"));
    spec.setTableName(QStringLiteral("spec.db"));
    spec.setFieldDefs(specFieldDefs());
    QSpec.sql().append(QStringLiteral("select sum(kol_vo) as k from spec"));
    SpecGroup.sql().append(
        QStringLiteral("select X,Y,Name,sum(kol_vo) as k  from spec GROUP BY X,Y,Name"));

    spec.onAfterPost = [this] { specAfterPost(); };
    spec.onBeforeScroll = [this] { specBeforeScroll(); };
    spec.onAfterScroll = [this] { specAfterScroll(); };
    spec.onFieldChange = [this](dataset::Field& field) {
        if (field.name() == QLatin1String("Name")) {
            specNameChange(field);
        } else if (field.name() == QLatin1String("Tip")) {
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
    SpecGroup.open();
}

void Tbase::DataModuleDestroy() {
    spec.close();
}

QString Tbase::tableFile() const {
    return dataFolder() + spec.tableName();
}

QString Tbase::currentText(const QString& field) {
    return spec.fieldByName(field).asString();
}

int Tbase::currentIndex() {
    return spec.fieldByName(QStringLiteral("Index")).asInteger();
}

PartTotals Tbase::totals() {
    if (mRefilling) {
        return mRunning.totals();
    }
    const auto runSum = [this](const QString& statement) {
        QSpec.close();
        QSpec.sql().clear();
        QSpec.sql().append(statement);
        QSpec.open();
    };
    PartTotals totals;
    runSum(QStringLiteral("select sum(kol_vo) as k from spec;"));
    totals.amount = QSpec.asString(QStringLiteral("k"));
    QSpec.close();
    runSum(QStringLiteral("select sum(x*y*kol_vo) as k from spec;"));
    totals.squareMetres = QSpec.asFloat(QStringLiteral("k")) / 1000000;
    QSpec.close();
    return totals;
}

void Tbase::startRefill() {
    mRefill = std::make_unique<dataset::Transaction>(tableFile());
    try {
        QSpec.close();
        QSpec.sql().clear();
        QSpec.sql().append(QStringLiteral("delete from spec;"));
        QSpec.execSql();
        spec.close();
        spec.open();
    } catch (...) {
        mRefill.reset();
        throw;
    }
    mRunning.clear();
    mRefilling = true;
}

void Tbase::endRefill() {
    mRefilling = false;
    const std::unique_ptr<dataset::Transaction> refill = std::move(mRefill);
    try {
        if (refill) {
            refill->commit();
        }
    } catch (...) {
        refill->rollback();
        emit refillEnded();
        throw;
    }
    emit refillEnded();
}

void Tbase::insertPart(const PartRow& part) {
    spec.insert();
    spec.fieldByName(QStringLiteral("X")).setValue(part.x);
    spec.fieldByName(QStringLiteral("Y")).setValue(part.y);
    spec.fieldByName(QStringLiteral("Name")).setValue(part.name);
    spec.fieldByName(QStringLiteral("Kol_vo")).setValue(part.amount);
    spec.fieldByName(QStringLiteral("Sloy")).setValue(part.layer);
    spec.fieldByName(QStringLiteral("Tip")).setValue(part.tip);
    spec.fieldByName(QStringLiteral("Handle")).setValue(part.handle);
    spec.fieldByName(QStringLiteral("Index")).setValue(part.index);
    // The totals take the values from here: reading the posted row back
    // would cost a read of the file per row.
    mPosting = &part;
    try {
        spec.post();
    } catch (...) {
        mPosting = nullptr;
        throw;
    }
    mPosting = nullptr;
}

void Tbase::specAfterPost() {
    if (mRefilling && mPosting != nullptr) {
        mRunning.add(mPosting->amount, mPosting->x, mPosting->y);
    }
    emit afterPost();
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
