// One entry of a GxDictionary: its key (text or integer), its value and its hash-table links.
#pragma once

#include <cstdint>
#include <string>

#include <uthash.h>

namespace g2d {

class GxObject;

class GxDictElement {
public:
    // Text key, stored whole.
    GxDictElement(const char* key, GxObject* object);
    GxDictElement(intptr_t key, GxObject* object);
    ~GxDictElement();

    GxObject* getObject() const { return m_pObject; }
    intptr_t getIntKey() const { return m_iKey; }
    const char* getStrKey() const { return m_strKey.c_str(); }
    // The next element in insertion order, or null.
    GxDictElement* next() const { return static_cast<GxDictElement*>(hh.next); }

    GxDictElement(const GxDictElement&) = delete;
    GxDictElement& operator=(const GxDictElement&) = delete;

private:
    std::string m_strKey;
    intptr_t m_iKey;
    GxObject* m_pObject;

public:
    UT_hash_handle hh;

    friend class GxDictionary;
};

}  // namespace g2d
