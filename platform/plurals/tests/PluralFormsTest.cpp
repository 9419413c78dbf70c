#include <QCoreApplication>

#include <gtest/gtest.h>

#include "PluralForms.h"

namespace {

// Every text of the forms reads in the singular for 1 and the plural
// otherwise, 0 included, with the count in place.
TEST(PluralForms, OneIsSingularEveryOtherCountPlural) {
    plurals::installPluralForms();
    plurals::installPluralForms();  // a second call changes nothing
    const struct {
        const char* context;
        const char* source;
        const char* one;
        const char* two;
    } cases[] = {
        {"PlanDrawing", "%n sheet(s)", "1 sheet", "2 sheets"},
        {"CutList", "%n row(s) without thickness: scan the drawing again",
         "1 row without thickness: scan the drawing again",
         "2 rows without thickness: scan the drawing again"},
        {"CutList", "%n row(s) without length or width", "1 row without length or width",
         "2 rows without length or width"},
        {"CutList", "%n row(s) with no amount", "1 row with no amount", "2 rows with no amount"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source, nullptr, 1),
                  QString::fromUtf8(c.one));
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source, nullptr, 2),
                  QString::fromUtf8(c.two));
        EXPECT_TRUE(QCoreApplication::translate(c.context, c.source, nullptr, 0)
                        .startsWith(QStringLiteral("0 ")))
            << c.source;
    }
}

}  // namespace
