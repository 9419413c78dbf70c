// The sample cabinet drawings (DXF 2000 with SAT text, DXF 2018 with SAB data in
// ACDSDATA): every solid's box is the box its part was built with, and the
// committed files are what the generator writes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "AcisBox.h"
#include "BoxBody.h"
#include "Cabinet.h"
#include "CabinetDrawing.h"
#include "FixtureReader.h"

namespace acis {
namespace {

struct Sample {
    const char* file;
    cabinet::Release release;
};

const Sample samples[] = {
    {"cabinet.dxf", cabinet::Release::R2000},
    {"cabinet-2018.dxf", cabinet::Release::R2018},
};

std::string pathOf(const Sample& sample) {
    std::string path = DETALEX_SOURCE_DIR;
    path += "/samples/";
    return path + sample.file;
}

// The body's box as a reader finds it: from its SAT text up to 2010, from 2013
// on from the SAB data of the ACDSDATA record that names the body's handle.
std::optional<Box> bodyBox(const Sample& sample, const test::FixtureData& data,
                           const test::FixtureBody& body) {
    if (sample.release == cabinet::Release::R2000) {
        return satBox(body.satGroups);
    }
    EXPECT_TRUE(body.satGroups.empty()) << body.handle;
    const auto it = data.sab.find(body.handle);
    if (it == data.sab.end()) {
        ADD_FAILURE() << "no ACDSDATA record names " << body.handle;
        return std::nullopt;
    }
    return sabBox(it->second);
}

TEST(CabinetSample, EveryPartHasTheBoxItWasBuiltWith) {
    const auto parts = cabinet::cabinetParts();
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.file);
        const auto data = test::readFixture(pathOf(sample));
        ASSERT_EQ(data.bodies.size(), parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto& part = parts[i];
            const auto& body = data.bodies[i];
            EXPECT_EQ(body.type, "3DSOLID") << part.name;
            EXPECT_EQ(body.layer, part.layer) << part.name;
            const auto box = bodyBox(sample, data, body);
            ASSERT_TRUE(box) << part.name;
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(box->min[k], part.min[k], 1e-9) << part.name << " axis " << k;
                EXPECT_NEAR(box->max[k], part.max[k], 1e-9) << part.name << " axis " << k;
            }
        }
    }
}

// The 2018 file keeps the 2000 file's handles, and each solid's ACDSDATA
// record holds exactly the part's SAB bytes in AutoCAD's form, with no record
// left over that no solid points to.
TEST(CabinetSample, The2018FileFilesEachPartsSabUnderItsHandle) {
    const auto parts = cabinet::cabinetParts();
    const auto r2000 = test::readFixture(pathOf(samples[0]));
    const auto r2018 = test::readFixture(pathOf(samples[1]));
    ASSERT_EQ(r2000.bodies.size(), parts.size());
    ASSERT_EQ(r2018.bodies.size(), parts.size());
    EXPECT_EQ(r2018.sab.size(), parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& part = parts[i];
        const std::string& handle = r2018.bodies[i].handle;
        EXPECT_EQ(handle, r2000.bodies[i].handle) << part.name;
        const auto it = r2018.sab.find(handle);
        ASSERT_NE(it, r2018.sab.end()) << part.name;
        EXPECT_TRUE(it->second ==
                    acis::test::boxSab(cabinet::solidOf(part), acis::test::SabFlavour::AsmVectors))
            << part.name;
    }
}

TEST(CabinetSample, SabCopiesOfThePartsAgree) {
    for (const auto& part : cabinet::cabinetParts()) {
        const auto solid = cabinet::solidOf(part);
        const auto sat = satBox(acis::test::satGroups(acis::test::boxSat(solid, 400)));
        const auto sab = sabBox(acis::test::boxSab(solid, acis::test::SabFlavour::AsmVectors));
        ASSERT_TRUE(sat && sab) << part.name;
        EXPECT_EQ(sat->min, sab->min) << part.name;
        EXPECT_EQ(sat->max, sab->max) << part.name;
    }
}

TEST(CabinetSample, CommittedFilesAreUpToDate) {
    for (const Sample& sample : samples) {
        std::ifstream in(pathOf(sample), std::ios::binary);
        ASSERT_TRUE(in) << pathOf(sample);
        const std::string committed((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
        EXPECT_TRUE(committed == cabinet::cabinetDxf(sample.release))
            << "samples/" << sample.file
            << " differs from the generator's output: build the target cabinet_sample_dxf and "
               "commit the file";
    }
}

}  // namespace
}  // namespace acis
