/*
 * Implements a map on uthash whose keys are either all text or all integers. The first setObject
 * fixes the kind, and afterwards calls of the other kind are refused: setObject logs, lookups
 * return null and removals do nothing. The kind stays fixed even after the dictionary is emptied.
 * Each element holds one retain on its value, released when the element is removed, and walks
 * follow the elements through next().
 */
#include "engine/base/GxDictionary.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/GxArray.h"
#include "engine/base/GxEngineLog.h"
#include "engine/base/GxFileUtils.h"
#include "engine/base/GxInteger.h"
#include "engine/base/GxString.h"

namespace g2d {

// A null element head stands for an empty table.
GxDictionary::GxDictionary() : m_pElements(nullptr), m_eDictType(kGxDictUnknown)
{
}

GxDictionary::~GxDictionary()
{
    removeAllObjects();
}

GxDictionary* GxDictionary::create()
{
    GxDictionary* dictionary = new GxDictionary();
    dictionary->autorelease();
    return dictionary;
}

GxDictionary* GxDictionary::createWithDictionary(GxDictionary* other)
{
    if (!other)
        return nullptr;
    // The copy is deep, made through copyWithZone, and is handed to the pool.
    GxObject* copy = other->copy();
    if (copy)
        copy->autorelease();
    return static_cast<GxDictionary*>(copy);
}

GxDictionary* GxDictionary::createWithContentsOfFileRetained(const char* path)
{
    if (!path)
        return nullptr;
    return GxFileUtils::sharedFileUtils()->createGxDictionaryWithContentsOfFile(std::string(path));
}

GxDictionary* GxDictionary::createWithContentsOfFile(const char* path)
{
    GxDictionary* dictionary = createWithContentsOfFileRetained(path);
    if (dictionary)
        dictionary->autorelease();
    return dictionary;
}

uint32_t GxDictionary::count() const
{
    // A null head means nothing has been added yet, so the count is 0.
    return m_pElements ? HASH_COUNT(m_pElements) : 0;
}

GxDictElement* GxDictionary::findStringKey(const std::string& key) const
{
    // Keys are texts: what follows a zero byte is not part of the key.
    const char* text = key.c_str();
    GxDictElement* element = nullptr;
    // Insertion hashes m_strKey, which was built from c_str() and so also ends at the first zero
    // byte. Lookup and insertion therefore agree: a key "a\0b" finds the entry stored under "a".
    HASH_FIND(hh, m_pElements, text, static_cast<unsigned>(strlen(text)), element);
    return element;
}

GxDictElement* GxDictionary::findIntKey(intptr_t key) const
{
    GxDictElement* element = nullptr;
    // Integer keys are hashed as their raw sizeof(intptr_t) bytes, the same way
    // addElementForIntKey stores them.
    HASH_FIND(hh, m_pElements, &key, sizeof(key), element);
    return element;
}

GxObject* GxDictionary::objectForKey(const std::string& key)
{
    // A text lookup on an integer-keyed dictionary, or on one whose kind is not yet set, gives
    // null.
    if (m_eDictType != kGxDictStr)
        return nullptr;
    GxDictElement* element = findStringKey(key);
    return element ? element->m_pObject : nullptr;
}

GxObject* GxDictionary::objectForKey(intptr_t key)
{
    if (m_eDictType != kGxDictInt)
        return nullptr;
    GxDictElement* element = findIntKey(key);
    return element ? element->m_pObject : nullptr;
}

GxString* GxDictionary::valueForKey(const std::string& key)
{
    GxString* string = dynamic_cast<GxString*>(objectForKey(key));
    // A missing value, or one that is not a GxString, gives a fresh empty string from
    // GxString::create instead of null.
    return string ? string : GxString::create("");
}

GxString* GxDictionary::valueForKey(intptr_t key)
{
    GxString* string = dynamic_cast<GxString*>(objectForKey(key));
    return string ? string : GxString::create("");
}

// A new key object for the element (reference count 1).
static GxObject* newKeyObject(GxDictionary::GxDictType type, const GxDictElement* element)
{
    if (type == GxDictionary::kGxDictStr)
        return new GxString(element->getStrKey());
    // The integer key is narrowed to int for the returned key object.
    return new GxInteger(static_cast<int>(element->getIntKey()));
}

GxArray* GxDictionary::allKeys()
{
    const uint32_t n = count();
    // An empty dictionary gives null, not an empty array.
    if (n == 0)
        return nullptr;
    GxArray* keys = GxArray::createWithCapacity(n);
    for (GxDictElement* element = m_pElements; element; element = element->next()) {
        GxObject* key = newKeyObject(m_eDictType, element);
        keys->addObject(key);
        // The array retained the key, so this release drops newKeyObject's reference.
        key->release();
    }
    return keys;
}

GxArray* GxDictionary::allKeysForObject(GxObject* object)
{
    if (count() == 0)
        return nullptr;
    // Values are matched by pointer, not isEqual. When nothing matches, the result is an empty
    // array, not null.
    GxArray* keys = GxArray::createWithCapacity(1);
    for (GxDictElement* element = m_pElements; element; element = element->next()) {
        if (element->m_pObject != object)
            continue;
        GxObject* key = newKeyObject(m_eDictType, element);
        keys->addObject(key);
        key->release();
    }
    return keys;
}

GxObject* GxDictionary::randomObject()
{
    const uint32_t n = count();
    if (m_eDictType == kGxDictUnknown || n == 0)
        return nullptr;
    // The same pick as GxArray::randomObject over allKeys, taken straight from the element so
    // that integer keys wider than 32 bits are found too.
    float r = static_cast<float>(rand()) / 2147483648.0f;
    if (r == 1.0f)
        r = 0.0f;
    // For example, with n 4 and r 0.6, 2.4 truncates to index 2, the third element.
    uint32_t index = static_cast<uint32_t>(static_cast<int>(static_cast<float>(n) * r));
    GxDictElement* element = m_pElements;
    for (uint32_t i = 0; i < index && element; i++)
        element = element->next();
    return element ? element->m_pObject : nullptr;
}

void GxDictionary::addElementForStringKey(GxObject* object, const std::string& key)
{
    // This retain is the element's own reference, dropped again in removeObjectForElement.
    object->retain();
    GxDictElement* element = new GxDictElement(key.c_str(), object);
    // HASH_ADD_KEYPTR keeps a pointer to the key rather than copying it, so the key must live
    // inside the element: here it points into m_strKey.
    HASH_ADD_KEYPTR(hh, m_pElements, element->m_strKey.c_str(), static_cast<unsigned>(element->m_strKey.length()),
                    element);
}

void GxDictionary::addElementForIntKey(GxObject* object, intptr_t key)
{
    object->retain();
    GxDictElement* element = new GxDictElement(key, object);
    // Likewise, the key pointer refers to the element's own m_iKey.
    HASH_ADD_KEYPTR(hh, m_pElements, &element->m_iKey, sizeof(element->m_iKey), element);
}

void GxDictionary::setObject(GxObject* object, const std::string& key)
{
    if (!object)
        return;
    if (m_eDictType == kGxDictUnknown)
        m_eDictType = kGxDictStr;
    if (m_eDictType != kGxDictStr) {
        engineLog("GxDictionary: text key \"%s\" refused by a dictionary of integer keys", key.c_str());
        return;
    }
    // When the key already maps to the same object, nothing changes and no extra retain is taken.
    GxDictElement* element = findStringKey(key);
    if (!element) {
        addElementForStringKey(object, key);
    } else if (element->m_pObject != object) {
        GxObject* old = element->m_pObject;
        // The old value is kept alive across the swap, so that if it alone kept the new object
        // alive, freeing it cannot free the new object before the new object is retained. Because
        // the element is removed and then added again, the key also moves to the end of the walk
        // order.
        old->retain();
        removeObjectForElement(element);
        addElementForStringKey(object, key);
        old->release();
    }
}

void GxDictionary::setObject(GxObject* object, intptr_t key)
{
    if (!object)
        return;
    if (m_eDictType == kGxDictUnknown)
        m_eDictType = kGxDictInt;
    if (m_eDictType != kGxDictInt) {
        engineLog("GxDictionary: integer key %ld refused by a dictionary of text keys", static_cast<long>(key));
        return;
    }
    GxDictElement* element = findIntKey(key);
    if (!element) {
        addElementForIntKey(object, key);
    } else if (element->m_pObject != object) {
        GxObject* old = element->m_pObject;
        old->retain();
        removeObjectForElement(element);
        addElementForIntKey(object, key);
        old->release();
    }
}

void GxDictionary::removeObjectForKey(const std::string& key)
{
    if (m_eDictType != kGxDictStr)
        return;
    // A key that is not found gives null, which removeObjectForElement ignores.
    removeObjectForElement(findStringKey(key));
}

void GxDictionary::removeObjectForKey(intptr_t key)
{
    if (m_eDictType != kGxDictInt)
        return;
    removeObjectForElement(findIntKey(key));
}

void GxDictionary::removeObjectsForKeys(GxArray* keys)
{
    if (!keys || keys->count() == 0)
        return;
    for (uint32_t i = 0; i < keys->count(); i++) {
        // Only GxString keys are used, so this can remove entries only from a text-keyed
        // dictionary.
        GxString* key = dynamic_cast<GxString*>(keys->objectAtIndex(i));
        if (key)
            removeObjectForKey(key->getString());
    }
}

void GxDictionary::removeObjectForElement(GxDictElement* element)
{
    if (!element)
        return;
    // The element is unlinked before its value is released, so a value destructor that touches
    // this dictionary no longer finds it.
    HASH_DEL(m_pElements, element);
    element->m_pObject->release();
    delete element;
}

void GxDictionary::removeAllObjects()
{
    // Always the current first element, so a value's destructor that changes this dictionary
    // cannot leave the walk on a freed element.
    while (m_pElements)
        removeObjectForElement(m_pElements);
}

GxObject* GxDictionary::copyWithZone(GxZone*)
{
    // The copy starts with no kind; its first setObject gives it the source's kind. An empty
    // source yields a copy whose kind is still unknown.
    GxDictionary* copy = new GxDictionary();
    for (GxDictElement* element = m_pElements; element; element = element->next()) {
        GxObject* value = element->m_pObject->copy();
        if (!value) {
            copy->release();
            return nullptr;
        }
        // Elements are re-added in walk order, so the copy keeps the source's order.
        if (m_eDictType == kGxDictInt)
            copy->setObject(value, element->m_iKey);
        else
            copy->setObject(value, std::string(element->m_strKey));
        // setObject retained the value, so this release leaves the copy as its only owner.
        value->release();
    }
    return copy;
}

}  // namespace g2d
