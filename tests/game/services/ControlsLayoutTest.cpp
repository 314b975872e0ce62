#include "game/services/ControlsLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Emulator/config/FilePaths.h"
#include "tests/support/TestSupport.h"

namespace {

// Layout files are read from a temporary resource folder and a temporary Documents folder.
class ControlsLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VY_RESOURCE_DIR", resources_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("VY_RESOURCE_DIR"); }

    void writeResource(const std::string& name, const std::string& text) {
        ASSERT_TRUE(vytest::writeFile(resources_.file(name), text.data(), text.size()));
    }
    std::string documentsFile(const std::string& name) {
        char* p = getDocumentsFilePath(name.c_str());
        std::string s = p;
        std::free(p);
        return s;
    }
    // Loads quietly and returns what was printed.
    std::string load(ControlsLayout& layout, const std::string& name, bool fromDocuments, bool* ok = nullptr) {
        vytest::StdoutCapture out;
        bool r = layout.load(name.c_str(), fromDocuments);
        if (ok) *ok = r;
        return out.take();
    }

    vytest::TempDir resources_;
    vytest::TempDir data_;
};

// Adds an item the way the reader does, then gives it a rectangle.
void addItem(ControlsLayout& layout, const char* name, bool locked, LayoutRect r) {
    std::string element = "item";
    std::map<std::string, std::string> attrs{{"name", name}, {"locked", locked ? "yes" : "no"}};
    layout.onXMLBegin({nullptr, &element, &attrs});
    layout.onXMLClose({nullptr, &element});
    layout.setItemRect(name, r);
}

const char* kTwoItems =
    "<layout>\n"
    "\t<item name=\"fire\" locked=\"yes\">\n"
    "\t\t<state name=\"pressed\">\n"
    "\t\t\t<srcFile><![CDATA[images/controls.png]]></srcFile>\n"
    "\t\t\t<srcRect x=\"64\" y=\"0\" w=\"64\" h=\"64\" />\n"
    "\t\t</state>\n"
    "\t\t<state name=\"default\">\n"
    "\t\t\t<srcFile><![CDATA[images/controls.png]]></srcFile>\n"
    "\t\t\t<srcRect x=\"0\" y=\"0\" w=\"64\" h=\"64\" />\n"
    "\t\t</state>\n"
    "\t\t<dstRect x=\"900\" y=\"-5\" w=\"100\" h=\"100\" />\n"
    "\t</item>\n"
    "\t<item name=\"bomb\" locked=\"no\">\n"
    "\t\t<dstRect x=\"10\" y=\"20\" w=\"30\" h=\"40\" />\n"
    "\t</item>\n"
    "</layout>\n";

// The writer's exact output for kTwoItems: items and states in name order.
const char* kTwoItemsSaved =
    "<layout>\n"
    "\t<item name=\"bomb\" locked=\"no\">\n"
    "\t\t<dstRect x=\"10\" y=\"20\" w=\"30\" h=\"40\" />\n"
    "\t</item>\n"
    "\t<item name=\"fire\" locked=\"yes\">\n"
    "\t\t<state name=\"default\">\n"
    "\t\t\t<srcFile><![CDATA[images/controls.png]]></srcFile>\n"
    "\t\t\t<srcRect x=\"0\" y=\"0\" w=\"64\" h=\"64\" />\n"
    "\t\t</state>\n"
    "\t\t<state name=\"pressed\">\n"
    "\t\t\t<srcFile><![CDATA[images/controls.png]]></srcFile>\n"
    "\t\t\t<srcRect x=\"64\" y=\"0\" w=\"64\" h=\"64\" />\n"
    "\t\t</state>\n"
    "\t\t<dstRect x=\"900\" y=\"-5\" w=\"100\" h=\"100\" />\n"
    "\t</item>\n"
    "</layout>\n";

TEST_F(ControlsLayoutTest, WriterIsByteExactAndRoundTrips) {
    writeResource("l.xml", kTwoItems);
    ControlsLayout a;
    bool ok = false;
    std::string printed = load(a, "l.xml", false, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(printed, "Layout textures loaded\n");
    ASSERT_TRUE(a.save("custom.xml"));
    auto bytes = vytest::readFile(documentsFile("custom.xml"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kTwoItemsSaved);

    ControlsLayout b;
    load(b, "custom.xml", true, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(b.toXml(), a.toXml());
    ASSERT_EQ(b.items().size(), 2u);
    const LayoutItem& fire = b.items().at("fire");
    EXPECT_TRUE(fire.locked);
    EXPECT_EQ(fire.dstRect, (LayoutRect{900, -5, 100, 100}));
    EXPECT_EQ(fire.states.at("pressed").srcRect, (LayoutRect{64, 0, 64, 64}));
    EXPECT_EQ(fire.states.at("pressed").srcFile, "images/controls.png");
    EXPECT_FALSE(b.items().at("bomb").locked);
}

struct ReaderCase {
    const char* name;
    const char* xml;
    const char* printed;  // after the parse, before "Layout textures loaded"
    const char* saved;    // toXml() of the result
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class ControlsLayoutReader : public ControlsLayoutTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(ControlsLayoutReader, ReadsAsSpecified) {
    const ReaderCase& c = GetParam();
    writeResource("case.xml", c.xml);
    ControlsLayout layout;
    std::string printed = load(layout, "case.xml", false);
    EXPECT_EQ(printed, std::string(c.printed) + "Layout textures loaded\n");
    EXPECT_EQ(layout.toXml(), c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlsLayoutReader,
    ::testing::Values(
        ReaderCase{"MissingLockedWarnsAndUnlocks", "<layout><item name=\"a\"/></layout>",
                   "!!! WARNING missing attribute 'locked' for item a\n",
                   "<layout>\n\t<item name=\"a\" locked=\"no\">\n\t\t<dstRect x=\"0\" y=\"0\" w=\"0\" h=\"0\" />\n\t</item>\n</layout>\n"},
        ReaderCase{"CapitalYesDoesNotLock", "<layout><item name=\"a\" locked=\"YES\"/></layout>", "",
                   "<layout>\n\t<item name=\"a\" locked=\"no\">\n\t\t<dstRect x=\"0\" y=\"0\" w=\"0\" h=\"0\" />\n\t</item>\n</layout>\n"},
        ReaderCase{"MissingNameIgnoresItem",
                   "<layout><item locked=\"no\"><dstRect x=\"5\"/></item><item name=\"b\" locked=\"no\"/><item/></layout>",
                   "!!! WARNING missing attribute 'name' for item 0\n!!! WARNING missing attribute 'name' for item 1\n",
                   "<layout>\n\t<item name=\"b\" locked=\"no\">\n\t\t<dstRect x=\"0\" y=\"0\" w=\"0\" h=\"0\" />\n\t</item>\n</layout>\n"},
        ReaderCase{"EmptyNamesWarnAndGoOn",
                   "<layout><item name=\"\" locked=\"no\"><state name=\"\"><srcFile><![CDATA[f]]></srcFile></state></item></layout>",
                   "!!! WARNING empty name for item 0\n!!! WARNING empty name for state 0 of element\n",
                   "<layout>\n\t<item name=\"\" locked=\"no\">\n\t\t<state name=\"\">\n\t\t\t<srcFile><![CDATA[f]]></srcFile>\n"
                   "\t\t\t<srcRect x=\"0\" y=\"0\" w=\"0\" h=\"0\" />\n\t\t</state>\n"
                   "\t\t<dstRect x=\"0\" y=\"0\" w=\"0\" h=\"0\" />\n\t</item>\n</layout>\n"},
        ReaderCase{"ElementsOutsideTheirParentChangeNothing",
                   "<layout><srcRect x=\"1\"/><dstRect x=\"2\"/><srcFile><![CDATA[g]]></srcFile>"
                   "<item name=\"a\" locked=\"no\"><srcRect x=\"3\"/><srcFile><![CDATA[h]]></srcFile></item>"
                   "<dstRect x=\"9\"/></layout>",
                   "",
                   "<layout>\n\t<item name=\"a\" locked=\"no\">\n\t\t<dstRect x=\"0\" y=\"0\" w=\"0\" h=\"0\" />\n\t</item>\n</layout>\n"},
        ReaderCase{"SecondItemOfSameNameReplacesFirst",
                   "<layout><item name=\"a\" locked=\"yes\"><state name=\"s\"/><dstRect x=\"1\" y=\"2\"/></item>"
                   "<item name=\"a\" locked=\"no\"><dstRect w=\"7\"/></item></layout>",
                   "",
                   "<layout>\n\t<item name=\"a\" locked=\"no\">\n\t\t<dstRect x=\"0\" y=\"0\" w=\"7\" h=\"0\" />\n\t</item>\n</layout>\n"},
        ReaderCase{"CoordinatesAsDecimalIn16Bits",
                   "<layout><item name=\"a\" locked=\"no\"><dstRect x=\" -12abc\" y=\"+7\" w=\"zz\" h=\"65537\"/></item></layout>",
                   "",
                   "<layout>\n\t<item name=\"a\" locked=\"no\">\n\t\t<dstRect x=\"-12\" y=\"7\" w=\"0\" h=\"1\" />\n\t</item>\n</layout>\n"}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

TEST_F(ControlsLayoutTest, MalformedFileReportsBothLinesAndFails) {
    writeResource("bad.xml", "<layout><item name=\"a\" locked=\"no\">");
    ControlsLayout layout;
    bool ok = true;
    std::string printed = load(layout, "bad.xml", false, &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(printed.find("xml parse error: "), std::string::npos);
    EXPECT_NE(printed.find("XML Parser Error\n"), std::string::npos);
    EXPECT_TRUE(layout.items().empty());
}

TEST_F(ControlsLayoutTest, MissingFile) {
    ControlsLayout layout;
    bool ok = true;
    std::string printed = load(layout, "nothere.xml", false, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(printed, "Can't find " + resources_.file("nothere.xml") + "\n");
    EXPECT_FALSE(layout.texturesLoaded());
}

TEST_F(ControlsLayoutTest, LoadAddsToItemsAlreadyPresent) {
    writeResource("a.xml", "<layout><item name=\"a\" locked=\"no\"/></layout>");
    writeResource("b.xml", "<layout><item name=\"b\" locked=\"no\"/></layout>");
    ControlsLayout layout;
    load(layout, "a.xml", false);
    load(layout, "b.xml", false);
    EXPECT_EQ(layout.items().size(), 2u);
}

struct ScaleCase {
    const char* name;
    int refW, refH, scrW, scrH;
    float density;
    LayoutRect in, out;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ControlsLayoutScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ControlsLayoutScale, Rescales) {
    const ScaleCase& c = GetParam();
    ControlsLayout layout;
    addItem(layout, "i", false, c.in);
    vytest::StdoutCapture out;
    layout.scale(c.refW, c.refH, c.scrW, c.scrH, c.density);
    std::string printed = out.take();
    EXPECT_EQ(layout.getItemRect("i"), c.out);
    char expected[96];
    std::snprintf(expected, sizeof expected, "scale factor %f, density %f\n",
                  double(float(c.refW + c.refH) / float(c.scrW + c.scrH)), double(c.density));
    EXPECT_EQ(printed, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlsLayoutScale,
    ::testing::Values(
        ScaleCase{"DoubleSizeMovesNearBottomEdge", 1024, 768, 2048, 1536, 1.0f, {50, 700, 100, 80}, {100, 1352, 180, 180}},
        ScaleCase{"LeftEdgeMovesToFour", 1024, 768, 1024, 768, 1.0f, {0, 0, 50, 50}, {4, 4, 50, 50}},
        ScaleCase{"RightEdgeKeepsFourPixelsInside", 1024, 768, 1024, 768, 1.0f, {1000, 100, 50, 50}, {970, 100, 50, 50}},
        ScaleCase{"DensityScalesDistanceToNearerEdge", 1024, 768, 1024, 768, 2.0f, {100, 600, 40, 40}, {200, 432, 80, 80}},
        ScaleCase{"PortraitFromLandscape", 1024, 768, 768, 1024, 1.0f, {512, 384, 64, 64}, {384, 512, 66, 66}}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(ControlsLayoutQueries, RectsHitsAndOverlaps) {
    ControlsLayout layout;
    addItem(layout, "a", false, {0, 0, 10, 10});
    addItem(layout, "b", true, {20, 0, 10, 10});
    addItem(layout, "c", false, {40, 0, 10, 10});

    EXPECT_EQ(layout.getItemRect("absent"), LayoutRect{});
    EXPECT_EQ(layout.getItem("absent"), nullptr);

    LayoutItem* hit = nullptr;
    EXPECT_TRUE(layout.findItemAt(10, 10, &hit));  // right and bottom edges included
    EXPECT_EQ(hit->name, "a");
    EXPECT_FALSE(layout.findItemAt(15, 5, &hit));
    const char* except[] = {"a"};
    EXPECT_FALSE(layout.findItemAtExcept(5, 5, &hit, except, 1));

    // Touching edges overlap; a locked item found first answers false.
    EXPECT_TRUE(layout.findOverlappingItem("c", {5, 5, 5, 5}, &hit));
    EXPECT_EQ(hit->name, "a");
    EXPECT_FALSE(layout.findOverlappingItem("a", {10, 0, 10, 10}, &hit));
    EXPECT_FALSE(layout.findOverlappingItem("absent", {0, 0, 100, 100}, &hit));
    EXPECT_FALSE(layout.findOverlappingItem("a", {100, 100, 5, 5}, &hit));
}

// A stand-in texture type: each load makes a new one, so sharing through the cache shows.
int g_loads = 0;
int g_releases = 0;
ZelGxTexture2D* fakeLoad(const std::string&) {
    ++g_loads;
    return reinterpret_cast<ZelGxTexture2D*>(new int(g_loads));
}
void fakeRelease(ZelGxTexture2D* t) {
    ++g_releases;
    delete reinterpret_cast<int*>(t);
}

TEST_F(ControlsLayoutTest, TexturesLoadedOnceThroughSharedCache) {
    ControlsLayout::setTextureFunctions(fakeLoad, fakeRelease);
    g_loads = g_releases = 0;
    writeResource("l.xml", kTwoItems);
    ControlsLayout a, b;
    load(a, "l.xml", false);
    load(b, "l.xml", false);
    EXPECT_EQ(g_loads, 1);  // one file shared by four states of two layouts
    EXPECT_EQ(a.items().at("fire").states.at("default").texture, b.items().at("fire").states.at("pressed").texture);

    vytest::StdoutCapture out;
    a.loadTextures();  // already loaded: nothing
    a.unloadTextures();
    a.unloadTextures();
    EXPECT_EQ(out.take(), "Releasing images/controls.png\nLayout textures unloaded\n");
    EXPECT_EQ(g_releases, 1);
    ControlsLayout::setTextureFunctions(nullptr, nullptr);
}

TEST_F(ControlsLayoutTest, SaveFailureWritesNothingAndSaysSo) {
    // A folder in the way of the file: the layout can't be written.
    std::string target = documentsFile("blocked.xml");
    ASSERT_TRUE(std::filesystem::create_directories(target));
    ControlsLayout layout;
    vytest::StdoutCapture out;
    EXPECT_FALSE(layout.save("blocked.xml"));
    EXPECT_EQ(out.take(), "Can't create file " + target + "...");
}

}  // namespace

namespace {

// The stand-in layouts shipped in resources/ load cleanly and are in the writer's own format.
TEST(ShippedLayouts, LoadWithoutWarnings) {
    std::string resources = std::string(VY_SOURCE_DIR) + "/resources";
    setenv("VY_RESOURCE_DIR", resources.c_str(), 1);
    for (const char* name : {"layout_1024x768.xml", "layout_768x1024.xml", "vyfi_characterSelectLayout.xml",
                             "vyfi2_characterSelectLayout.xml", "vyjet_characterSelectLayout.xml",
                             "vyrdan_characterSelectLayout.xml"}) {
        ControlsLayout layout;
        vytest::StdoutCapture out;
        bool ok = layout.load(name, false);
        EXPECT_TRUE(ok) << name;
        EXPECT_EQ(out.take(), "Layout textures loaded\n") << name;
        EXPECT_FALSE(layout.items().empty()) << name;
        auto bytes = vytest::readFile(resources + "/" + name);
        EXPECT_EQ(layout.toXml(), std::string(bytes.begin(), bytes.end())) << name;
    }
    unsetenv("VY_RESOURCE_DIR");
}

}  // namespace
