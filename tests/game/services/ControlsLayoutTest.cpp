/*
 * Tests the controls layout: reading layout XML from the resource folder or the Documents folder,
 * writing it back with save and toXml, rescaling item rectangles, and the point and overlap
 * queries. The fixture points VY_RESOURCE_DIR and XDG_DATA_HOME at temporary folders and turns
 * texture loading off, so load returns after the parse. Items are sometimes built by calling the
 * reader's event methods directly instead of parsing a file. The FakeTextures tests plug in
 * counting load and release functions to show that a texture is shared between layouts and
 * released by its last user.
 */
#include "game/services/ControlsLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Emulator/config/FilePaths.h"
#include "tests/support/TestSupport.h"

namespace {

// Layout files are read from a temporary resource folder and a temporary Documents folder.
class ControlsLayoutTest : public ::testing::Test {
protected:
    // The third argument 1 overwrites values left by the caller, so every test reads and writes
    // only its own temporary folders.
    void SetUp() override {
        setenv("VY_RESOURCE_DIR", resources_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
        // The pictures the layouts name are not here; loading them would only report them missing.
        ControlsLayout::setTextureFunctions(nullptr, nullptr);
    }
    void TearDown() override { unsetenv("VY_RESOURCE_DIR"); }

    void writeResource(const std::string& name, const std::string& text) {
        ASSERT_TRUE(vytest::writeFile(resources_.file(name), text.data(), text.size()));
    }
    std::string documentsFile(const std::string& name) {
        // The path comes back as a malloc'd string, so it is copied into a std::string before
        // std::free releases it.
        char* p = getDocumentsFilePath(name.c_str());
        std::string s = p;
        std::free(p);
        return s;
    }
    // Loads quietly and returns what was printed: every message of the layout goes to standard
    // output, none to standard error.
    std::string load(ControlsLayout& layout, const std::string& name, bool fromDocuments, bool* ok = nullptr) {
        // Both captures are open for the whole load. Any text on standard error fails the test,
        // and standard output is returned for exact comparison.
        vytest::StderrCapture err;
        vytest::StdoutCapture out;
        bool r = layout.load(name.c_str(), fromDocuments);
        if (ok) *ok = r;
        const std::string printed = out.take();
        EXPECT_EQ(err.take(), "") << name;
        return printed;
    }

    vytest::TempDir resources_;
    vytest::TempDir data_;
};

// Adds an item the way the reader does, then gives it a rectangle.
void addItem(ControlsLayout& layout, const char* name, bool locked, LayoutRect r) {
    // The reader's begin and close events are fed with a null first field, the same way a parser
    // would send them for an item element. The rectangle is then set directly, since no dstRect
    // element is sent.
    std::string element = "item";
    std::map<std::string, std::string> attrs{{"name", name}, {"locked", locked ? "yes" : "no"}};
    layout.onXMLBegin({nullptr, &element, &attrs});
    layout.onXMLClose({nullptr, &element});
    layout.setItemRect(name, r);
}

// fire is locked, lists its states with pressed before default, and has a negative y. bomb is
// unlocked and has only a destination rectangle.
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

// Loads from resources, saves to Documents and compares the saved bytes with kTwoItemsSaved. It
// then reads the saved file back through the Documents path (true) and checks that toXml and the
// parsed fields match.
TEST_F(ControlsLayoutTest, WriterIsByteExactAndRoundTrips) {
    writeResource("l.xml", kTwoItems);
    ControlsLayout a;
    bool ok = false;
    std::string printed = load(a, "l.xml", false, &ok);
    ASSERT_TRUE(ok);
    // With no texture functions set, nothing is loaded, yet the loaded message is still printed.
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

// One parser case: its input, what the parse prints, and toXml of what was kept.
struct ReaderCase {
    const char* name;
    const char* xml;
    const char* printed;  // after the parse, before "Layout textures loaded"
    const char* saved;    // toXml() of the result
};

// gtest prints only the case name when a parameter is shown in a failure message.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class ControlsLayoutReader : public ControlsLayoutTest, public ::testing::WithParamInterface<ReaderCase> {};

// Warnings come before the final loaded line. toXml shows which items, states and values survived
// the parse.
TEST_P(ControlsLayoutReader, ReadsAsSpecified) {
    const ReaderCase& c = GetParam();
    writeResource("case.xml", c.xml);
    ControlsLayout layout;
    std::string printed = load(layout, "case.xml", false);
    EXPECT_EQ(printed, std::string(c.printed) + "Layout textures loaded\n");
    EXPECT_EQ(layout.toXml(), c.saved);
}

// The cases show the following. Without locked the item warns and is unlocked, and "YES" does not
// lock because the match is case-sensitive. An item without a name is dropped, while an empty name
// is kept. srcRect, dstRect and srcFile outside their parent element are ignored. A second item
// with the same name replaces the first whole, so x and y fall back to 0. Coordinates read "
// -12abc" as -12, "+7" as 7, "zz" as 0, and "65537" as 1, which is 65537 minus 65536.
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

// The input ends without closing its elements. Both error messages are printed, load fails, and
// the item it had started is not kept.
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

// The message names the full path inside the resource folder, and no textures count as loaded.
TEST_F(ControlsLayoutTest, MissingFile) {
    ControlsLayout layout;
    bool ok = true;
    std::string printed = load(layout, "nothere.xml", false, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(printed, "Can't find " + resources_.file("nothere.xml") + "\n");
    EXPECT_FALSE(layout.texturesLoaded());
}

// A second load adds its items to those already present and does not clear the layout first.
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

// The printed factor is (refW + refH) / (scrW + scrH), computed in float. For the double-size case
// this is 1792 / 3584 = 0.5.
TEST_P(ControlsLayoutScale, Rescales) {
    const ScaleCase& c = GetParam();
    ControlsLayout layout;
    addItem(layout, "i", false, c.in);
    vytest::AllOutputCapture out;
    layout.scale(c.refW, c.refH, c.scrW, c.scrH, c.density);
    std::string printed = out.take();
    EXPECT_EQ(layout.getItemRect("i"), c.out);
    char expected[96];
    std::snprintf(expected, sizeof expected, "scale factor %f, density %f\n",
                  double(float(c.refW + c.refH) / float(c.scrW + c.scrH)), double(c.density));
    EXPECT_EQ(printed, expected);
}

// Traced cases follow. A left edge at 0 moves in to 4. A right edge at 1050 on a 1024-wide screen
// moves the item to 1024 - 50 - 4 = 970. With density 2, x = 100 doubles to 200. The bottom gap
// 768 - 600 - 40 = 128 doubles to 768 - 432 - 80 = 256, and the size doubles to 80. In portrait,
// 512 of 1024 becomes 384 of 768, and 384 of 768 becomes 512 of 1024.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlsLayoutScale,
    ::testing::Values(
        ScaleCase{"DoubleSizeMovesNearBottomEdge", 1024, 768, 2048, 1536, 1.0f, {50, 700, 100, 80}, {100, 1352, 180, 180}},
        ScaleCase{"LeftEdgeMovesToFour", 1024, 768, 1024, 768, 1.0f, {0, 0, 50, 50}, {4, 4, 50, 50}},
        ScaleCase{"RightEdgeKeepsFourPixelsInside", 1024, 768, 1024, 768, 1.0f, {1000, 100, 50, 50}, {970, 100, 50, 50}},
        ScaleCase{"DensityScalesDistanceToNearerEdge", 1024, 768, 1024, 768, 2.0f, {100, 600, 40, 40}, {200, 432, 80, 80}},
        ScaleCase{"PortraitFromLandscape", 1024, 768, 768, 1024, 1.0f, {512, 384, 64, 64}, {384, 512, 66, 66}}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

// a runs from 0 to 10 and b from 20 to 30, with b locked, and c runs from 40 to 50, all in x. x =
// 15 falls in the gap between a and b.
TEST(ControlsLayoutQueries, RectsHitsAndOverlaps) {
    ControlsLayout layout;
    addItem(layout, "a", false, {0, 0, 10, 10});
    addItem(layout, "b", true, {20, 0, 10, 10});
    addItem(layout, "c", false, {40, 0, 10, 10});

    EXPECT_EQ(layout.getItemRect("absent"), LayoutRect{});
    EXPECT_EQ(layout.getItem("absent"), nullptr);

    LayoutItem* hit = nullptr;
    // Edges are inclusive, so (10, 10) is the bottom-right corner of a and still a hit.
    EXPECT_TRUE(layout.findItemAt(10, 10, &hit));  // right and bottom edges included
    EXPECT_EQ(hit->name, "a");
    EXPECT_FALSE(layout.findItemAt(15, 5, &hit));
    const char* except[] = {"a"};
    // The only item under (5, 5) is a, and a is excluded, so nothing is found.
    EXPECT_FALSE(layout.findItemAtExcept(5, 5, &hit, except, 1));

    // Touching edges overlap; a locked item found first answers false.
    EXPECT_TRUE(layout.findOverlappingItem("c", {5, 5, 5, 5}, &hit));
    // The rectangle {5, 5, 5, 5} lies inside a, so moving c there overlaps a, which is unlocked,
    // and the call answers true.
    EXPECT_EQ(hit->name, "a");
    // The named item is not tested against itself. The rectangle's right edge at x = 20 touches
    // the locked b, so the answer is false.
    EXPECT_FALSE(layout.findOverlappingItem("a", {10, 0, 10, 10}, &hit));
    // An unknown item name answers false even when the rectangle covers every item.
    EXPECT_FALSE(layout.findOverlappingItem("absent", {0, 0, 100, 100}, &hit));
    EXPECT_FALSE(layout.findOverlappingItem("a", {100, 100, 5, 5}, &hit));
}

// A stand-in texture type: each load makes a new one, so sharing through the cache shows, and a
// texture freed too early is caught by ASan when the test reads it.
int g_loads = 0;
int g_releases = 0;
std::vector<std::string> g_loaded;
// Each load allocates an int holding the load count and returns it as a texture pointer, so
// textures from different loads can be told apart by the number they hold.
ZelGxTexture2D* fakeLoad(const std::string& name) {
    ++g_loads;
    g_loaded.push_back(name);
    return reinterpret_cast<ZelGxTexture2D*>(new int(g_loads));
}
// Frees the int allocated by fakeLoad, so a layout that reads its texture after this point is
// reading freed memory.
void fakeRelease(ZelGxTexture2D* t) {
    ++g_releases;
    delete reinterpret_cast<int*>(t);
}
// Reads back the number of the load that made the state's texture, or 0 if the state has none.
int textureId(const ControlsLayout& layout, const char* item, const char* state) {
    const ZelGxTexture2D* t = layout.items().at(item).states.at(state).texture;
    return t ? *reinterpret_cast<const int*>(t) : 0;
}

// Installs the counting functions and resets the counters for each test. TearDown removes them
// before the base fixture runs, so no later test calls them.
class FakeTextures : public ControlsLayoutTest {
protected:
    void SetUp() override {
        ControlsLayoutTest::SetUp();
        ControlsLayout::setTextureFunctions(fakeLoad, fakeRelease);
        g_loads = g_releases = 0;
        g_loaded.clear();
    }
    void TearDown() override {
        ControlsLayout::setTextureFunctions(nullptr, nullptr);
        ControlsLayoutTest::TearDown();
    }
};

// Two layouts read the same file. fire's default and pressed states both name images/controls.png,
// so one load serves all four states.
TEST_F(FakeTextures, TexturesLoadedOnceThroughSharedCache) {
    writeResource("l.xml", kTwoItems);
    ControlsLayout a, b;
    load(a, "l.xml", false);
    load(b, "l.xml", false);
    EXPECT_EQ(g_loads, 1);  // one file shared by four states of two layouts
    // The same pointer is shared across layouts and across states.
    EXPECT_EQ(a.items().at("fire").states.at("default").texture, b.items().at("fire").states.at("pressed").texture);

    vytest::AllOutputCapture out;
    a.loadTextures();  // already loaded: nothing
    // The first unload prints once, and the second does nothing. Since b still uses the file,
    // nothing is released.
    a.unloadTextures();
    a.unloadTextures();
    // The other layout still uses the file: its texture stays and still serves it.
    EXPECT_EQ(out.take(), "Layout textures unloaded\n");
    EXPECT_EQ(g_releases, 0);
    EXPECT_EQ(textureId(b, "fire", "default"), 1);
    EXPECT_EQ(textureId(b, "fire", "pressed"), 1);
    vytest::AllOutputCapture last;
    b.unloadTextures();
    // b is the last user, so its unload releases the file before printing the unload message.
    EXPECT_EQ(last.take(), "Releasing images/controls.png\nLayout textures unloaded\n");
    EXPECT_EQ(g_releases, 1);
}

// The runner's custom layout is a copy of the default one; reloading, copying over and unloading
// in any order keeps every texture alive while some layout uses it, and frees it with the last.
TEST_F(FakeTextures, CopiesAndReloadsCountTheirUses) {
    writeResource("l.xml", kTwoItems);
    writeResource("other.xml",
                  "<layout><item name=\"x\" locked=\"no\"><state name=\"s\"><srcFile><![CDATA[images/other.png]]>"
                  "</srcFile></state></item></layout>");
    ControlsLayout defaults;
    load(defaults, "l.xml", false);
    load(defaults, "l.xml", false);  // reloaded: the file's uses are not counted twice
    // The copy shares the default layout's textures and adds a use to each.
    ControlsLayout custom(defaults);
    ControlsLayout characterSelect;
    load(characterSelect, "other.xml", false);
    vytest::AllOutputCapture out;
    characterSelect = defaults;  // other.png loses its only user
    // Two loads in total: controls.png once and other.png once.
    EXPECT_EQ(g_loads, 2);
    EXPECT_EQ(g_releases, 1);

    defaults.unloadTextures();
    characterSelect.unloadTextures();
    // custom still holds controls.png, so unloading the other two layouts releases nothing more.
    EXPECT_EQ(g_releases, 1);
    EXPECT_EQ(textureId(custom, "fire", "default"), 1);
    // Assigning an empty layout drops custom's uses, and controls.png is released with its last
    // user.
    custom = ControlsLayout();
    EXPECT_EQ(g_releases, 2);
    EXPECT_EQ(out.take(), "Releasing images/other.png\nLayout textures unloaded\nLayout textures unloaded\n"
                          "Releasing images/controls.png\n");
    EXPECT_EQ(g_loads, 2);
}

// A texture name from a layout file is a resource: nothing outside the resource folders is read.
TEST_F(FakeTextures, TextureNamesLeavingTheResourcesAreRefused) {
    const struct {
        const char* file;
        bool refused;
    } cases[] = {
        {"/etc/passwd", true},          {"../secret.png", true},     {"images/../../up.png", true},
        {"images/..", true},            {"..", true},                {"images/..dots.png", false},
        {"images/ok.png", false},       {"a..b/c.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ControlsLayout layout;
        // Opens item, state and srcFile without closing them, then sends the file name as CDATA,
        // building the same nesting the parser would.
        std::string element = "item", state = "state", src = "srcFile", text = c.file;
        std::map<std::string, std::string> item{{"name", "i"}, {"locked", "no"}}, named{{"name", "s"}};
        layout.onXMLBegin({nullptr, &element, &item});
        layout.onXMLBegin({nullptr, &state, &named});
        layout.onXMLBegin({nullptr, &src, &named});
        layout.onXMLCData({nullptr, &text});
        g_loaded.clear();
        vytest::StderrCapture err;
        vytest::StdoutCapture out;
        // There is no load call here, so loadTextures is called directly to check the file name.
        layout.loadTextures();
        const std::string printed = out.take();
        EXPECT_EQ(err.take(), "");
        if (c.refused) {
            EXPECT_EQ(printed, std::string("Layout texture ") + c.file +
                                   " refused: not inside the resource folders\nLayout textures loaded\n");
            EXPECT_TRUE(g_loaded.empty());
            EXPECT_EQ(layout.items().at("i").states.at("s").texture, nullptr);
        } else {
            EXPECT_EQ(printed, "Layout textures loaded\n");
            EXPECT_EQ(g_loaded, std::vector<std::string>{c.file});
        }
        vytest::AllOutputCapture quiet;
        layout.unloadTextures();
    }
}

// Names with markup characters, and a file name holding the CDATA end, are written so that the
// saved layout reads back the same.
TEST_F(ControlsLayoutTest, NamesWithMarkupRoundTrip) {
    const std::string itemName = "say \"hi\" & <bye> 'x'\tnew\nline";
    const std::string stateName = "a&b\"";
    const std::string file = "odd]]>name&]]]>.png";
    ControlsLayout a;
    std::string item = "item", state = "state", src = "srcFile", text = file;
    std::map<std::string, std::string> itemAttrs{{"name", itemName}, {"locked", "yes"}}, stateAttrs{{"name", stateName}};
    a.onXMLBegin({nullptr, &item, &itemAttrs});
    a.onXMLBegin({nullptr, &state, &stateAttrs});
    a.onXMLBegin({nullptr, &src, &stateAttrs});
    a.onXMLCData({nullptr, &text});
    a.setItemRect(itemName.c_str(), {1, 2, 3, 4});
    ASSERT_TRUE(a.save("layout_custom.xml"));
    auto bytes = vytest::readFile(documentsFile("layout_custom.xml"));
    const std::string saved(bytes.begin(), bytes.end());
    EXPECT_NE(saved.find("\t<item name=\"say &quot;hi&quot; &amp; &lt;bye&gt; 'x'&#9;new&#10;line\" locked=\"yes\">\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<srcFile><![CDATA[odd]]]]><![CDATA[>name&]]]]]><![CDATA[>.png]]></srcFile>\n"), std::string::npos)
        << saved;

    ControlsLayout b;
    bool ok = false;
    std::string printed = load(b, "layout_custom.xml", true, &ok);
    ASSERT_TRUE(ok) << printed;
    ASSERT_EQ(b.items().size(), 1u);
    const LayoutItem& read = b.items().begin()->second;
    EXPECT_EQ(read.name, itemName);
    EXPECT_TRUE(read.locked);
    EXPECT_EQ(read.dstRect, (LayoutRect{1, 2, 3, 4}));
    ASSERT_EQ(read.states.size(), 1u);
    EXPECT_EQ(read.states.begin()->first, stateName);
    EXPECT_EQ(read.states.begin()->second.srcFile, file);
    // Reading the saved file and writing it again gives the same bytes.
    EXPECT_EQ(b.toXml(), saved);
}

// A directory at the target path makes the file impossible to create. save returns false and
// reports the full path on standard output.
TEST_F(ControlsLayoutTest, SaveFailureWritesNothingAndSaysSo) {
    // A folder in the way of the file: the layout can't be written.
    std::string target = documentsFile("blocked.xml");
    ASSERT_TRUE(std::filesystem::create_directories(target));
    ControlsLayout layout;
    vytest::StderrCapture err;
    vytest::StdoutCapture out;
    EXPECT_FALSE(layout.save("blocked.xml"));
    EXPECT_EQ(out.take(), "Can't create file " + target + "...\n");
    EXPECT_EQ(err.take(), "");
}

}  // namespace

namespace {

// The stand-in layouts shipped in resources/ load cleanly and are in the writer's own format.
TEST(ShippedLayouts, LoadWithoutWarnings) {
    // VY_SOURCE_DIR is the source tree; these layouts are read from its resources folder.
    std::string resources = std::string(VY_SOURCE_DIR) + "/resources";
    setenv("VY_RESOURCE_DIR", resources.c_str(), 1);
    // The controls picture is written into the build's resources, not these: not loaded here.
    ControlsLayout::setTextureFunctions(nullptr, nullptr);
    for (const char* name : {"layout_1024x768.xml", "layout_768x1024.xml", "vyfi_characterSelectLayout.xml",
                             "vyfi2_characterSelectLayout.xml", "vyjet_characterSelectLayout.xml",
                             "vyrdan_characterSelectLayout.xml"}) {
        ControlsLayout layout;
        vytest::AllOutputCapture out;
        bool ok = layout.load(name, false);
        EXPECT_TRUE(ok) << name;
        EXPECT_EQ(out.take(), "Layout textures loaded\n") << name;
        EXPECT_FALSE(layout.items().empty()) << name;
        auto bytes = vytest::readFile(resources + "/" + name);
        // Comparing toXml with the file's bytes shows each shipped file is already in exactly the
        // form the writer produces.
        EXPECT_EQ(layout.toXml(), std::string(bytes.begin(), bytes.end())) << name;
    }
    unsetenv("VY_RESOURCE_DIR");
}

}  // namespace
