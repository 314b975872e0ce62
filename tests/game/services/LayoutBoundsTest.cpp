// Layout files that the XML bounds refuse, or that cannot be read, leave the layout as it was and
// say why, like a missing one; a layout under the bounds reads as always.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/services/ControlsLayout.h"
#include "platform/Folders.h"
#include "platform/XmlFile.h"
#include "tests/support/TestSupport.h"

namespace {

std::string itemWithAttributes(const std::string& name, int attributes) {
    std::string item = "<item name=\"" + name + "\" locked=\"no\"";
    for (int i = 2; i < attributes; ++i) item += " a" + std::to_string(i) + "=\"\"";
    return item + "><dstRect x=\"1\" y=\"2\" w=\"3\" h=\"4\"/></item>";
}

TEST(LayoutBounds, RefusedAndUnreadableFilesKeepTheLayoutAndSayWhy) {
    vytest::TempDir resources;
    setenv("VY_RESOURCE_DIR", resources.path().c_str(), 1);
    ControlsLayout::setTextureFunctions(nullptr, nullptr);
    ControlsLayout layout;
    const std::string fine = "<layout>" + itemWithAttributes("fire", vy::kXmlAttributeLimit) + "</layout>";
    ASSERT_TRUE(vytest::writeFile(resources.file("fine.xml"), fine.data(), fine.size()));
    {
        vytest::AllOutputCapture quiet;
        ASSERT_TRUE(layout.load("fine.xml", false));
    }
    struct Case {
        const char* file;
        std::string body;  // empty: a folder in the file's place
        const char* reason;
    };
    const Case cases[] = {
        {"many.xml", "<layout>\n" + itemWithAttributes("jump", vy::kXmlAttributeLimit + 1) + "</layout>",
         "the element on line 2 has more than 64 attributes"},
        {"large.xml", "<layout>" + std::string(vy::kXmlFileSizeLimit, '\n') + "</layout>", "larger than 1048576 bytes"},
        {"folder.xml", "", "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.body.empty())
            ASSERT_TRUE(vy::makeFolders(resources.file(c.file)));
        else
            ASSERT_TRUE(vytest::writeFile(resources.file(c.file), c.body.data(), c.body.size()));
        // On standard output, as every message of the layout.
        vytest::StderrCapture err;
        vytest::StdoutCapture out;
        EXPECT_FALSE(layout.load(c.file, false));
        EXPECT_EQ(out.take(), "Can't read " + resources.file(c.file) + " (" + c.reason + ")\n");
        EXPECT_EQ(err.take(), "");
        EXPECT_EQ(layout.items().size(), 1u);
        EXPECT_EQ(layout.getItemRect("fire").h, 4);
    }
    unsetenv("VY_RESOURCE_DIR");
}

}  // namespace
