// The persistent settings of the whole program: typed values by key, kept in the platform's
// settings store. Values of the earlier XML settings file ("UserDefault.xml" in the Caches
// folder) are moved over key by key the first time each key is read or written.
#pragma once

#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace g2d {

class GxUserDefault {
public:
    ~GxUserDefault();

    bool getBoolForKey(const char* pKey);
    bool getBoolForKey(const char* pKey, bool defaultValue);
    int getIntegerForKey(const char* pKey);
    int getIntegerForKey(const char* pKey, int defaultValue);
    float getFloatForKey(const char* pKey);
    float getFloatForKey(const char* pKey, float defaultValue);
    double getDoubleForKey(const char* pKey);
    double getDoubleForKey(const char* pKey, double defaultValue);
    std::string getStringForKey(const char* pKey);
    std::string getStringForKey(const char* pKey, const std::string& defaultValue);

    // Setters keep the value in memory; flush() writes it through.
    void setBoolForKey(const char* pKey, bool value);
    void setIntegerForKey(const char* pKey, int value);
    void setFloatForKey(const char* pKey, float value);
    void setDoubleForKey(const char* pKey, double value);
    void setStringForKey(const char* pKey, const std::string& value);
    void flush();

    static GxUserDefault* sharedUserDefault();
    static void purgeSharedUserDefault();
    static const std::string& getOldXmlFilePath();

private:
    GxUserDefault();

    static void initOldXmlFilePath();
    static bool isOldXmlFileExist();
    // The key's element in the old file together with its parsed document (the caller owns it),
    // or null.
    static tinyxml2::XMLElement* findOldXmlNode(const char* pKey, tinyxml2::XMLDocument** doc);
    // Removes the element, saves the old file and deletes the document.
    static void deleteOldXmlNode(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* node);
    static void deleteOldXmlValueForKey(const char* pKey);

    // The old file's text for the key (found = the key had a non-empty element), removing what
    // was found; shared by the five getters.
    static bool takeOldXmlValue(const char* pKey, std::string* text, tinyxml2::XMLDocument** doc,
                                tinyxml2::XMLElement** node);

    static GxUserDefault* m_spUserDefault;
    static std::string m_sFilePath;
    static bool m_sbIsFilePathInitialized;
};

}  // namespace g2d
