// Event-driven XML reader: parses a text held in memory with tinyxml2 and turns the document walk
// into begin / value / CDATA / close / error events handed to subscribers that the reading class
// binds to its own handlers.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace tinyxml2 {
class XMLDocument;
}

class XMLParser;

struct XMLParserBeginEvent {
    XMLParser* sender;
    const std::string* name;
    const std::map<std::string, std::string>* attributes;
};

struct XMLParserValueEvent {
    XMLParser* sender;
    const std::string* text;
};

struct XMLParserCloseEvent {
    XMLParser* sender;
    const std::string* name;
};

struct XMLParserErrorEvent {
    XMLParser* sender;
};

// The reader interface the document walk calls.
class IXMLParser {
public:
    virtual void onBegin(const std::string& name, const std::map<std::string, std::string>& attributes) = 0;
    virtual void onValue(const std::string& text) = 0;
    virtual void onCData(const std::string& text) = 0;
    virtual void onClose(const std::string& name) = 0;
    virtual void onError() = 0;

protected:
    ~IXMLParser() = default;
};

class XMLParser : public IXMLParser {
public:
    XMLParser();
    ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Parses a NUL-terminated text and walks it; false on a parse error (one error event only).
    bool parse(const char* text);
    // After a failed parse, what was wrong and where ("XML_ERROR_MISMATCHED_ELEMENT on line 3"),
    // for the line that names the file.
    std::string errorDescription() const;

    void onBegin(const std::string& name, const std::map<std::string, std::string>& attributes) override;
    void onValue(const std::string& text) override;
    void onCData(const std::string& text) override;
    void onClose(const std::string& name) override;
    void onError() override;

    std::function<void(XMLParserBeginEvent)> beginSubscriber;
    std::function<void(XMLParserValueEvent)> valueSubscriber;
    std::function<void(XMLParserValueEvent)> cdataSubscriber;
    std::function<void(XMLParserCloseEvent)> closeSubscriber;
    std::function<void(XMLParserErrorEvent)> errorSubscriber;

private:
    tinyxml2::XMLDocument* document_;
};
