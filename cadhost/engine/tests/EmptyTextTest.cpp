#include <gtest/gtest.h>

#include "Drawing.h"
#include "PartBox.h"
#include "TestDxf.h"

using namespace cad;

namespace {

// A panel: one 19-unit line from the block's origin. PANEL2 holds a reference
// to PANEL with an attribute, to check the same inside a nest.
const std::string kBlocks =
    "0 BLOCK 8 0 2 PANEL 70 2 10 0 20 0 30 0 "
    "0 LINE 8 0 10 0 20 0 30 0 11 19 21 0 31 0 "
    "0 ATTDEF 8 0 10 0 20 0 30 0 40 2.5 1 X 3 Name? 2 NAME 70 0 "
    "0 ENDBLK 8 0 "
    "0 BLOCK 8 0 2 NEST 70 0 10 0 20 0 30 0 "
    "0 INSERT 8 0 66 1 2 PANEL 10 100 20 50 30 0 "
    "0 ATTRIB 8 0 10 0 20 0 30 0 40 2.5 1 @@ 2 NAME 70 ## "
    "0 SEQEND 8 0 "
    "0 ENDBLK 8 0 ";

// A reference far from the origin whose attribute stands at the origin, as
// writers leave an attribute whose text was never filled in.
std::string panelWithAttribute(const std::string& text, int flags) {
    return "0 INSERT 8 0 66 1 2 PANEL 10 1670 20 200 30 0 0 ATTRIB 8 0 10 0 20 0 30 0 40 2.5 1 " +
           text + " 2 NAME 70 " + std::to_string(flags) + " 0 SEQEND 8 0";
}

// The same attribute one level deeper: the nest holds the reference.
std::string nestWithAttribute(const std::string& text, int flags) {
    std::string blocks = kBlocks;
    blocks.replace(blocks.find("@@"), 2, text);
    blocks.replace(blocks.find("##"), 2, std::to_string(flags));
    return blocks;
}

// Group values in groups() text cannot be blank: "_" stands for a space and
// "~" for a value that is empty.
QByteArray withBlanks(QByteArray text) {
    text.replace('_', ' ');
    text.replace("\n~\n", "\n\n");
    return text;
}

}  // namespace

TEST(EmptyText, TextsThatShowNothingHaveNoExtents) {
    const char* const cases[] = {
        "0 TEXT 8 0 10 5 20 5 30 0 40 2.5 1 ~",
        "0 TEXT 8 0 10 5 20 5 30 0 40 2.5 1 ___",
        "0 TEXT 8 0 10 5 20 5 30 0 40 2.5",
        "0 TEXT 8 0 10 5 20 5 30 0 40 2.5 1 %%u",
        "0 MTEXT 8 0 10 5 20 5 30 0 40 2.5 1 ~",
        "0 MTEXT 8 0 10 5 20 5 30 0 40 2.5 1 __",
        "0 MTEXT 8 0 10 5 20 5 30 0 40 2.5 1 {\\fArial|b0;}\\P_",
        "0 MTEXT 8 0 10 5 20 5 30 0 40 2.5",
    };
    for (const char* entity : cases) {
        SCOPED_TRACE(entity);
        auto d = Drawing::fromBytes(withBlanks(test::drawing("", entity)), QStringLiteral("t.dxf"));
        ASSERT_EQ(d->count(), 1);
        const Extents x = d->entityAt(0)->extents();
        EXPECT_FALSE(x.has());
        EXPECT_FALSE(x.reason.isEmpty());
    }
}

TEST(EmptyText, AttributesThatShowNothingLeaveTheReferencesBox) {
    struct Case {
        const char* name;
        std::string text;
        int flags;
        bool counts;
    };
    const Case cases[] = {
        {"empty attribute", "~", 0, false},
        {"attribute of blanks", "____", 0, false},
        {"invisible attribute", "W-0815", 1, false},
        {"visible attribute", "W-0815", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& text = c.text;
        {
            SCOPED_TRACE("in model space");
            auto d = Drawing::fromBytes(
                withBlanks(test::drawing(kBlocks, panelWithAttribute(text, c.flags))),
                QStringLiteral("panel.dxf"));
            ASSERT_EQ(d->count(), 1);
            const Extents x = d->entityAt(0)->extents();
            ASSERT_TRUE(x.has()) << x.reason.toStdString();
            const PartExtents part = d->entityAt(0)->partBox();
            ASSERT_TRUE(part.has()) << part.reason.toStdString();
            if (c.counts) {
                EXPECT_DOUBLE_EQ(x.box->min.x, 0);
                EXPECT_DOUBLE_EQ(x.box->min.y, 0);
                EXPECT_GT(part.box->size.x, 1670);
            } else {
                EXPECT_DOUBLE_EQ(x.box->min.x, 1670);
                EXPECT_DOUBLE_EQ(x.box->max.x, 1689);
                EXPECT_DOUBLE_EQ(x.box->min.y, 200);
                EXPECT_DOUBLE_EQ(x.box->max.y, 200);
                EXPECT_DOUBLE_EQ(part.box->size.x, 19);
                EXPECT_DOUBLE_EQ(part.box->size.y, 0);
            }
        }
        {
            SCOPED_TRACE("inside a block");
            auto d =
                Drawing::fromBytes(withBlanks(test::drawing(nestWithAttribute(text, c.flags),
                                                            "0 INSERT 8 0 2 NEST 10 0 20 0 30 0")),
                                   QStringLiteral("nest.dxf"));
            ASSERT_EQ(d->count(), 1);
            const Extents x = d->entityAt(0)->extents();
            ASSERT_TRUE(x.has()) << x.reason.toStdString();
            EXPECT_DOUBLE_EQ(x.box->min.x, c.counts ? 0 : 100);
            EXPECT_DOUBLE_EQ(x.box->min.y, c.counts ? 0 : 50);
            EXPECT_DOUBLE_EQ(x.box->max.x, 119);
        }
    }
}
