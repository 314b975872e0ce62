/*
 * Builds the root node of a scene: the constructor fixes how the anchor is handled, and init sizes
 * the node to the director's window, failing when no director exists.
 */
#include "engine/scene/GxScene.h"

#include "engine/director/GxDirector.h"

namespace g2d {

GxScene::GxScene()
{
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(GxPoint(0.5f, 0.5f));
}

GxScene::~GxScene() = default;

GxScene* GxScene::create()
{
    GxScene* scene = new GxScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool GxScene::init()
{
    GxDirector* director = GxDirector::sharedDirector();
    if (!director)
        return false;
    setContentSize(director->getWinSize());
    return true;
}

}  // namespace g2d
