#pragma once
// The name of a source unit, shared by every token and syntax node of that unit so that
// positions stay cheap to copy. Compares and converts like a plain text.
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

class BasicSourceName {
public:
    BasicSourceName();
    BasicSourceName(std::string text);
    BasicSourceName(const char* text) : BasicSourceName(std::string(text)) { }
    BasicSourceName(std::string_view text) : BasicSourceName(std::string(text)) { }

    const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; }
    operator std::string_view() const { return *text_; }
    bool empty() const { return text_->empty(); }
    // Names copied from one another share their text: equal identities mean equal names.
    const void* identity() const noexcept { return text_.get(); }

    friend bool operator==(const BasicSourceName& a, const BasicSourceName& b)
    {
        return a.text_ == b.text_ || *a.text_ == *b.text_;
    }
    friend bool operator==(const BasicSourceName& a, std::string_view b) { return *a.text_ == b; }
    friend bool operator==(const BasicSourceName& a, const std::string& b) { return *a.text_ == b; }
    friend bool operator==(const BasicSourceName& a, const char* b) { return *a.text_ == b; }
    friend std::ostream& operator<<(std::ostream& out, const BasicSourceName& name) { return out << *name.text_; }

private:
    std::shared_ptr<const std::string> text_;
};
