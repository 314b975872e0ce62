/*
 * Parses a whole text into a tinyxml2 document, then walks it with a visitor. The visitor forwards
 * each element start, text, CDATA section, element end and unknown node to the parser's IXMLParser
 * methods. Each method hands an event to its subscriber when one is set. The events carry pointers
 * to temporaries of the call, so a subscriber must copy anything it keeps. A parse error gives one
 * error event and no walk.
 */
#include "game/services/XMLParser.h"

#include <cstdio>
#include <tinyxml2.h>

namespace {

// Walks a parsed document once and forwards each construct to the reader interface.
class Visitor : public tinyxml2::XMLVisitor {
public:
    explicit Visitor(IXMLParser* parser) : parser_(parser) {}

    bool VisitEnter(const tinyxml2::XMLDocument&) override { return true; }
    bool VisitExit(const tinyxml2::XMLDocument&) override { return true; }

    // Every attribute is copied into a name-to-value map before the begin event, and returning
    // true goes on into the children.
    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* attribute) override {
        std::map<std::string, std::string> attributes;
        for (; attribute; attribute = attribute->Next()) attributes[attribute->Name()] = attribute->Value();
        parser_->onBegin(element.Name(), attributes);
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement& element) override {
        parser_->onClose(element.Name());
        return true;
    }

    bool Visit(const tinyxml2::XMLDeclaration&) override { return true; }

    // CDATA sections go to the CDATA event and all other texts to the value event. A null value is
    // passed as an empty string.
    bool Visit(const tinyxml2::XMLText& text) override {
        const char* value = text.Value();
        if (text.CData())
            parser_->onCData(value ? value : "");
        else
            parser_->onValue(value ? value : "");
        return true;
    }

    bool Visit(const tinyxml2::XMLComment&) override { return true; }

    // Returning false makes the walk skip this node's later siblings, but the parent's close event
    // still follows.
    bool Visit(const tinyxml2::XMLUnknown&) override {
        std::printf("unknown XML element\n");
        parser_->onError();
        return false;
    }

private:
    IXMLParser* parser_;
};

}  // namespace

// Passing true expands entities and character references in the texts, and whitespace inside texts
// is kept as written.
XMLParser::XMLParser()
    : document_(new tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE)) {}

XMLParser::~XMLParser() { delete document_; }

// A null text is parsed as the empty string, which tinyxml2 reports as an empty-document error.
bool XMLParser::parse(const char* text) {
    tinyxml2::XMLError error = document_->Parse(text ? text : "");
    if (error != tinyxml2::XML_SUCCESS) {
        std::printf("xml parse error: %i\n", static_cast<int>(error));
        onError();
        return false;
    }
    Visitor visitor(this);
    document_->Accept(&visitor);
    // Parsing succeeded: an unrecognised construct only cut its own siblings short.
    return true;
}

// Gives an empty string while the document holds no error. The line number is added only when
// tinyxml2 recorded one.
std::string XMLParser::errorDescription() const {
    if (!document_->Error()) return std::string();
    std::string text = document_->ErrorName();
    if (document_->ErrorLineNum() > 0) text += " on line " + std::to_string(document_->ErrorLineNum());
    return text;
}

// With no subscriber set, the event is dropped. The same holds for each forwarder below.
void XMLParser::onBegin(const std::string& name, const std::map<std::string, std::string>& attributes) {
    if (beginSubscriber) beginSubscriber({this, &name, &attributes});
}

void XMLParser::onValue(const std::string& text) {
    if (valueSubscriber) valueSubscriber({this, &text});
}

void XMLParser::onCData(const std::string& text) {
    if (cdataSubscriber) cdataSubscriber({this, &text});
}

void XMLParser::onClose(const std::string& name) {
    if (closeSubscriber) closeSubscriber({this, &name});
}

void XMLParser::onError() {
    if (errorSubscriber) errorSubscriber({this});
}
