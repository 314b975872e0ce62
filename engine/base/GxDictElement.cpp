/*
 * Builds dictionary entries with a zeroed hash handle, so each starts unlinked until GxDictionary
 * adds it to its table.
 */
#include "engine/base/GxDictElement.h"

#include <cstring>

namespace g2d {

GxDictElement::GxDictElement(const char* key, GxObject* object) : m_strKey(key), m_iKey(0), m_pObject(object)
{
    memset(&hh, 0, sizeof(hh));
}

GxDictElement::GxDictElement(intptr_t key, GxObject* object) : m_iKey(key), m_pObject(object)
{
    memset(&hh, 0, sizeof(hh));
}

GxDictElement::~GxDictElement()
{
}

}  // namespace g2d
