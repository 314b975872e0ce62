// Map from keys to objects that retains its values. Keys are all text or all integers, fixed
// by the first insertion; iteration follows insertion order, and replacing a key's value with
// another object moves the key to the end.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/GxDictElement.h"
#include "engine/base/GxObject.h"

namespace g2d {

class GxArray;
class GxString;

class GxDictionary : public GxObject {
public:
    enum GxDictType {
        kGxDictUnknown = 0,
        kGxDictStr = 1,
        kGxDictInt = 2,
    };

    GxDictionary();
    ~GxDictionary() override;

    static GxDictionary* create();
    // Autoreleased copy; null when a value cannot be copied.
    static GxDictionary* createWithDictionary(GxDictionary* other);
    // From a property-list file: a new dictionary the caller owns.
    static GxDictionary* createWithContentsOfFileRetained(const char* path);
    // The same, autoreleased.
    static GxDictionary* createWithContentsOfFile(const char* path);

    uint32_t count() const;
    GxDictType getKeyType() const { return m_eDictType; }
    // The first element in insertion order (walk on with GxDictElement::next), or null.
    GxDictElement* getFirstElement() const { return m_pElements; }

    // Null when the key is absent or of the other kind than the dictionary's keys.
    GxObject* objectForKey(const std::string& key);
    GxObject* objectForKey(intptr_t key);
    // The value when it is a GxString, else a new autoreleased empty string.
    GxString* valueForKey(const std::string& key);
    GxString* valueForKey(intptr_t key);
    // Autoreleased array of the keys in iteration order (GxString or GxInteger, the latter
    // narrowed to 32 bits); null when empty.
    GxArray* allKeys();
    GxArray* allKeysForObject(GxObject* object);
    GxObject* randomObject();

    // A key of the other kind than the dictionary's is refused with a log line.
    void setObject(GxObject* object, const std::string& key);
    void setObject(GxObject* object, intptr_t key);
    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    // Removes the key of every GxString in the array; other elements are skipped.
    void removeObjectsForKeys(GxArray* keys);
    void removeObjectForElement(GxDictElement* element);
    void removeAllObjects();

    // A new dictionary of copies of the values under the same keys in the same order
    // (reference count 1); null when a value cannot be copied. The zone is ignored.
    GxObject* copyWithZone(GxZone* zone) override;

private:
    void addElementForStringKey(GxObject* object, const std::string& key);
    void addElementForIntKey(GxObject* object, intptr_t key);
    GxDictElement* findStringKey(const std::string& key) const;
    GxDictElement* findIntKey(intptr_t key) const;
    GxObject* objectForElementKey(const GxDictElement* element);

    GxDictElement* m_pElements;
    GxDictType m_eDictType;
};

}  // namespace g2d
