// A host that does not answer ReadColumns, or neither it nor ReadItems, is
// scanned into the same rows as a host that answers both.
#include "AppHarness.h"
#include "HostDrawing.h"

namespace {

using apptest::Entity;
using apptest::HostWithDrawing;

class ScanWithoutReadItems : public apptest::ProgramHarness {
protected:
    // Every row's fields as texts, in table order.
    std::vector<QStringList> rows() {
        std::vector<QStringList> result;
        dataset::Table& table = spec();
        for (int row = 0; row < table.recordCount(); ++row) {
            QStringList fields;
            for (int i = 0; i < table.fieldCount(); ++i) {
                fields << table.displayValue(row, i).toString();
            }
            result.push_back(fields);
        }
        return result;
    }

    std::vector<QStringList> scan(const std::vector<Entity>& entities, const QString& program) {
        HostWithDrawing host(*this, entities, QStringLiteral("cabinet.dxf"), program);
        NSpec->GetDataExecute();
        EXPECT_TRUE(base->spec.recordCount() > 0);
        return rows();
    }
};

TEST_F(ScanWithoutReadItems, GivesTheRowsAHostWithItGives) {
    std::vector<Entity> entities{
        {600, 300, 18, "Sides"},
        {0, 0, 0, "0", {}, {}, true},
        {600, 300, 18, "obl"},
        {500, 400, 18, "0", QStringLiteral("Стенка")},
        {500, 400, 18, "0", QStringLiteral("Фасад"), QStringLiteral("Дверь")},
        {600, 300, 0},
    };
    // More entities than one ReadItems call carries.
    for (int i = 0; i < 300; ++i) {
        entities.push_back({300.0 + i, 200, 18, i % 4 == 0 ? "obl" : "Panels"});
    }
    const std::vector<QStringList> withBatches = scan(entities, {});
    EXPECT_EQ(withBatches.size(), 229u);
    // An older host: without ReadColumns, and without either batch read.
    for (const char* variable :
         {"CADHOST_TEST_WITHOUT_READ_COLUMNS", "CADHOST_TEST_WITHOUT_BATCH_READS"}) {
        qputenv(variable, "1");
        const std::vector<QStringList> older =
            scan(entities, QStringLiteral(CADHOST_TEST_BUILD_PATH));
        qunsetenv(variable);
        EXPECT_EQ(older, withBatches) << variable;
        EXPECT_TRUE(linkActive());
    }
}

}  // namespace
