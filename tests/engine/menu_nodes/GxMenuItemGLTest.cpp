// Menu items over real textures: image items loaded from files, font items in the system font
// (the default family is not installed and falls back), atlas-font items from a character map.
#include <string>

#include "engine/label_nodes/GxLabelAtlas.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenuItemAtlasFont.h"
#include "engine/menu_nodes/GxMenuItemFont.h"
#include "engine/menu_nodes/GxMenuItemImage.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "tests/engine/label_nodes/LabelTestSupport.h"

namespace {

class MenuItemGLTest : public labeltest::LabelTest {
protected:
    void TearDown() override
    {
        g2d::GxMenuItemFont::setDefaultFontSize(32);
        g2d::GxMenuItemFont::setDefaultFontName("Marker Felt");
        LabelTest::TearDown();
    }
};

TEST_F(MenuItemGLTest, ImageItemLoadsItsFilesAndSkipsTheMissingOne)
{
    writeWhitePng("normal.png", 30, 12);
    writeWhitePng("selected.png", 16, 16);
    auto* item = g2d::GxMenuItemImage::create("normal.png", "selected.png", "missing.png");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->getNormalImage(), nullptr);
    ASSERT_NE(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getDisabledImage(), nullptr);
    EXPECT_EQ(item->getContentSize().width, 30.0f);
    EXPECT_EQ(item->getContentSize().height, 12.0f);
    EXPECT_EQ(item->getChildByTag(g2d::kGxNormalTag), item->getNormalImage());
    EXPECT_EQ(item->getChildByTag(g2d::kGxSelectedTag), item->getSelectedImage());
    // Disabled without a disabled image: the normal image stays visible.
    item->setEnabled(false);
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_FALSE(item->getSelectedImage()->isVisible());

    auto* empty = g2d::GxMenuItemImage::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getNormalImage(), nullptr);
    EXPECT_TRUE(empty->isEnabled());
    // Replaced from a sprite frame: a new sprite in the normal place, its size the item's.
    g2d::GxSprite* source = static_cast<g2d::GxSprite*>(item->getSelectedImage());
    empty->setNormalSpriteFrame(source->displayFrame());
    ASSERT_NE(empty->getNormalImage(), nullptr);
    EXPECT_EQ(empty->getContentSize().width, 16.0f);
}

TEST_F(MenuItemGLTest, FontItemDefaultsReachOnlyLaterItems)
{
    EXPECT_EQ(g2d::GxMenuItemFont::getDefaultFontSize(), 32u);
    EXPECT_STREQ(g2d::GxMenuItemFont::getDefaultFontName(), "Marker Felt");
    auto* before = g2d::GxMenuItemFont::create("Play");
    g2d::GxMenuItemFont::setDefaultFontSize(24);
    auto* after = g2d::GxMenuItemFont::create("Play");
    EXPECT_EQ(before->getItemFontSize(), 32u);
    EXPECT_EQ(after->getItemFontSize(), 24u);
    auto* beforeLabel = dynamic_cast<g2d::GxLabelTTF*>(before->getLabel());
    auto* afterLabel = dynamic_cast<g2d::GxLabelTTF*>(after->getLabel());
    ASSERT_NE(beforeLabel, nullptr);
    ASSERT_NE(afterLabel, nullptr);
    EXPECT_EQ(beforeLabel->getFontSize(), 32.0f);
    EXPECT_EQ(afterLabel->getFontSize(), 24.0f);
    EXPECT_STREQ(beforeLabel->getFontName(), "Marker Felt");
    // The family is not installed: the text is drawn in the fallback, not left empty.
    EXPECT_GT(before->getContentSize().width, 0.0f);
    EXPECT_GT(before->getContentSize().width, after->getContentSize().width);

    // A new item size renders a new label with the same text.
    before->setItemFontSize(24);
    auto* rebuilt = dynamic_cast<g2d::GxLabelTTF*>(before->getLabel());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, beforeLabel);
    EXPECT_STREQ(rebuilt->getString(), "Play");
    EXPECT_EQ(before->getChildrenCount(), 1u);
    EXPECT_EQ(before->getContentSize().width, after->getContentSize().width);
}

TEST_F(MenuItemGLTest, AtlasFontItemDrawsItsTextFromTheCharacterMap)
{
    writeWhitePng("digits.png", 80, 8);
    auto* item = g2d::GxMenuItemAtlasFont::create("123", "digits.png", 8, 8, '0');
    ASSERT_NE(item, nullptr);
    auto* label = dynamic_cast<g2d::GxLabelAtlas*>(item->getLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getString(), "123");
    EXPECT_EQ(item->getContentSize().width, 24.0f);
    EXPECT_EQ(item->getContentSize().height, 8.0f);
    item->setString("12345");
    EXPECT_EQ(item->getContentSize().width, 40.0f);
    // A map that cannot be loaded still gives an item.
    EXPECT_NE(g2d::GxMenuItemAtlasFont::create("1", "missing.png", 8, 8, '0'), nullptr);
}

}  // namespace
