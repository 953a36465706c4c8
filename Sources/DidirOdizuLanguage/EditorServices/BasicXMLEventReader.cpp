/*
 * Parses an XML document in one forward pass over a string_view and reports what it finds to a
 * BasicXMLEventHandler as start-element, end-element and character events. The Reader object keeps
 * three pieces of state: the position, a stack of open element names, and whether a root element
 * has been seen. run() hands each '<' to markup() and everything else to characterData(). Those
 * two routines use until(), name() and decoded() to consume text and to resolve references. Every
 * error goes through fail(), which throws BasicXMLParseError and stops the parse; events already
 * delivered are not withdrawn.
 */
#include "EditorServices/BasicXMLEventReader.hpp"

#include "Foundation/BasicUnicode.hpp"

#include <algorithm>
#include <charconv>

namespace {

class Reader {
public:
    Reader(std::string_view text, BasicXMLEventHandler& handler) : text_(text), handler_(handler) { }

    void run()
    {
        if (!BasicUnicode::isValidUTF8(text_)) fail("The document is not valid UTF-8");
        // The byte order mark is skipped only after the whole text has passed UTF-8 validation, so
        // it never reaches the handler as text.
        if (text_.starts_with("\xEF\xBB\xBF")) position_ = 3;
        while (position_ < text_.size()) {
            if (text_[position_] == '<')
                markup();
            else
                characterData();
        }
        // These checks run once the input is exhausted: an unclosed element is reported first,
        // then a document that had only a prolog or was empty.
        if (!open_.empty()) fail("The element <" + open_.back() + "> is not closed");
        if (!sawRoot_) fail("The document has no root element");
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        const std::size_t end = std::min(position_, text_.size());
        const auto line = 1 + std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(end), '\n');
        throw BasicXMLParseError("Line " + std::to_string(line) + ": " + what + ".");
    }

    bool startsWith(std::string_view token) const { return text_.substr(position_).starts_with(token); }

    // Moves past the next `terminator`, returning the text before it.
    std::string_view until(std::string_view terminator, const char* what)
    {
        const std::size_t end = text_.find(terminator, position_);
        if (end == std::string_view::npos) fail(std::string("Unterminated ") + what);
        std::string_view skipped = text_.substr(position_, end - position_);
        // The position ends just past the terminator, so callers continue after "?>", "-->" or
        // "]]>".
        position_ = end + terminator.size();
        return skipped;
    }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    // Any byte that is not a blank or one of these delimiters counts, so names are not checked
    // against the XML name rules; multibyte UTF-8 names pass unchanged.
    static bool isNameCharacter(char c)
    {
        return !isSpace(c) && c != '<' && c != '>' && c != '/' && c != '=' && c != '"' && c != '\'' && c != '&' &&
            c != '?' && c != '!';
    }

    void skipSpace()
    {
        while (position_ < text_.size() && isSpace(text_[position_])) ++position_;
    }

    std::string name()
    {
        const std::size_t start = position_;
        while (position_ < text_.size() && isNameCharacter(text_[position_])) ++position_;
        if (position_ == start) fail("A name is missing");
        return std::string(text_.substr(start, position_ - start));
    }

    // Any other "<!" form falls through to startTag(), where name() stops at '!' and fails with "A
    // name is missing".
    void markup()
    {
        if (startsWith("<?")) {
            position_ += 2;
            until("?>", "processing instruction");
        } else if (startsWith("<!--")) {
            position_ += 4;
            until("-->", "comment");
        } else if (startsWith("<![CDATA[")) {
            // CDATA content goes to the handler raw: references are not resolved and line ends are
            // not normalized, unlike decoded() text.
            if (open_.empty()) fail("Character data outside the root element");
            position_ += 9;
            handler_.characters(until("]]>", "CDATA section"));
        } else if (startsWith("<!DOCTYPE")) {
            // A DOCTYPE is accepted only before the root start tag.
            if (sawRoot_) fail("A document type declaration after the root element");
            skipDocumentType();
        } else if (startsWith("</")) {
            position_ += 2;
            const std::string closing = name();
            skipSpace();
            if (!startsWith(">")) fail("The end tag </" + closing + "> is malformed");
            if (open_.empty() || open_.back() != closing) fail("The end tag </" + closing + "> does not match");
            ++position_;
            open_.pop_back();
            handler_.endElement(closing);
        } else {
            startTag();
        }
    }

    // Tracks bracket depth so a '>' inside the internal subset is skipped. For example, in
    // "<!DOCTYPE a [<!ENTITY x 'y'>]>" the inner '>' is at depth 1 and ignored, and the final one
    // ends the declaration.
    void skipDocumentType()
    {
        int brackets = 0;
        for (; position_ < text_.size(); ++position_) {
            const char c = text_[position_];
            if (c == '[')
                ++brackets;
            else if (c == ']')
                --brackets;
            else if (c == '>' && brackets <= 0) {
                ++position_;
                return;
            }
        }
        fail("Unterminated document type declaration");
    }

    void startTag()
    {
        ++position_;
        // A second top-level element is rejected, because sawRoot_ is set and nothing is open.
        if (sawRoot_ && open_.empty()) fail("Content after the root element");
        std::string element = name();
        BasicXMLEventHandler::Attributes attributes;
        for (;;) {
            // `before` detects an attribute that follows the name or the previous value with no
            // blank, e.g. <a b="1"c="2">.
            const std::size_t before = position_;
            skipSpace();
            if (position_ >= text_.size()) fail("The start tag <" + element + "> is not closed");
            if (startsWith("/>") || startsWith(">")) break;
            if (position_ == before) fail("Attributes of <" + element + "> must be separated by blanks");
            std::string attributeName = name();
            skipSpace();
            if (!startsWith("=")) fail("The attribute " + attributeName + " has no value");
            ++position_;
            skipSpace();
            if (position_ >= text_.size() || (text_[position_] != '"' && text_[position_] != '\''))
                fail("The value of attribute " + attributeName + " is not quoted");
            const char quote = text_[position_++];
            const std::size_t end = text_.find(quote, position_);
            if (end == std::string_view::npos) fail("The value of attribute " + attributeName + " is not closed");
            const std::string_view raw = text_.substr(position_, end - position_);
            // The '<' test looks at the undecoded text, so "&lt;" inside a value is still allowed.
            if (raw.find('<') != std::string_view::npos) fail("The value of attribute " + attributeName + " holds '<'");
            // Duplicates are found by a linear search of the attributes collected so far.
            if (BasicXMLEventReader::attribute(attributes, attributeName))
                fail("The attribute " + attributeName + " is repeated");
            attributes.emplace_back(std::move(attributeName), decoded(raw));
            position_ = end + 1;
        }
        sawRoot_ = true;
        const bool empty = startsWith("/>");
        position_ += empty ? 2 : 1;
        // For <a/> the handler receives a start and an end at once, the same events as for
        // <a></a>, and nothing is pushed on the stack.
        handler_.startElement(element, attributes);
        if (empty)
            handler_.endElement(element);
        else
            open_.push_back(std::move(element));
    }

    void characterData()
    {
        // find() returns npos when no '<' follows; min() clamps it, so trailing text runs to the
        // end of the input.
        const std::size_t end = std::min(text_.find('<', position_), text_.size());
        const std::string_view raw = text_.substr(position_, end - position_);
        if (open_.empty()) {
            // Only blanks may stand outside the root element.
            if (!std::all_of(raw.begin(), raw.end(), isSpace)) fail("Text outside the root element");
        } else {
            // Text is delivered in runs between markup, so one logical text node can arrive across
            // several calls when comments or CDATA interrupt it.
            handler_.characters(decoded(raw));
        }
        position_ = end;
    }

    // Normalizes CR and CRLF to LF ("a\r\nb" gives "a\nb") and replaces each '&' … ';' reference
    // through appendReference().
    std::string decoded(std::string_view raw)
    {
        std::string text;
        text.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\r') {
                text += '\n';
                if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
                continue;
            }
            if (raw[i] != '&') {
                text += raw[i];
                continue;
            }
            const std::size_t semicolon = raw.find(';', i);
            if (semicolon == std::string_view::npos) fail("An '&' does not start a reference");
            appendReference(text, raw.substr(i + 1, semicolon - i - 1));
            // The loop's ++i then moves past the ';'.
            i = semicolon;
        }
        return text;
    }

    void appendReference(std::string& text, std::string_view reference)
    {
        static constexpr std::pair<std::string_view, char> predefined[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [entity, character] : predefined) {
            if (reference == entity) {
                text += character;
                return;
            }
        }
        if (!reference.starts_with('#')) fail("The entity &" + std::string(reference) + "; is not defined");
        // Only a lowercase "#x" selects hexadecimal. "#X41" takes the decimal path and fails at
        // the 'X'.
        const bool hexadecimal = reference.starts_with("#x");
        const std::string_view digits = reference.substr(hexadecimal ? 2 : 1);
        std::uint32_t codePoint = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), codePoint, hexadecimal ? 16 : 10);
        // Rejects empty digits, trailing junk, zero, values past U+10FFFF and surrogates; "&#x41;"
        // gives 0x41 and appends 'A'.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || codePoint == 0 ||
            codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            fail("The character reference &" + std::string(reference) + "; is not valid");
        BasicUnicode::appendUTF8(text, static_cast<char32_t>(codePoint));
    }

    std::string_view text_;
    BasicXMLEventHandler& handler_;
    std::size_t position_ = 0;
    std::vector<std::string> open_; // an explicit stack: nesting depth costs memory, never the call stack
    // Becomes true once the first start tag is complete and stays true.
    bool sawRoot_ = false;
};

} // namespace

namespace BasicXMLEventReader {

// A fresh Reader is built per call, so parses share no state.
void parse(std::string_view document, BasicXMLEventHandler& handler) { Reader(document, handler).run(); }

// The first attribute with a matching name wins; run() ensures there is at most one.
const std::string* attribute(const BasicXMLEventHandler::Attributes& attributes, std::string_view name)
{
    for (const auto& [key, value] : attributes)
        if (key == name) return &value;
    return nullptr;
}

} // namespace BasicXMLEventReader
