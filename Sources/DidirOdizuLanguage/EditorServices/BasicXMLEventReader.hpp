#pragma once
// A small, non-validating, event-driven XML reader for documentation files: elements, attributes,
// character data, the predefined and numeric character references, CDATA sections, comments and
// processing instructions. A document type declaration is skipped; its entities are never
// resolved, so a reference to one is an error. Names are taken as written (no namespaces).
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class BasicXMLEventHandler {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    virtual ~BasicXMLEventHandler() = default;
    virtual void startElement(const std::string& name, const Attributes& attributes) = 0;
    virtual void endElement(const std::string& name) = 0;
    virtual void characters(std::string_view text) = 0;
};

class BasicXMLParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace BasicXMLEventReader {

// Reads the whole UTF-8 document, calling the handler in document order. Throws
// BasicXMLParseError ("Line <n>: <what is wrong>.") at the first point where the text is not
// well-formed; events already delivered stay delivered.
void parse(std::string_view document, BasicXMLEventHandler& handler);

// The value of attribute `name`, or nullptr.
const std::string* attribute(const BasicXMLEventHandler::Attributes& attributes, std::string_view name);

} // namespace BasicXMLEventReader
