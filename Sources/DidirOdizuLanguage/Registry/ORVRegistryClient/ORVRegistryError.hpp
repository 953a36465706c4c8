/*
 * A value-type exception holding a case, an HTTP status and two free-text slots whose meaning
 * depends on the case, plus a description computed once from them. The constructor is private, so
 * instances come only from the static factories, and only server sets a status. Callers switch on
 * errorCase() and show errorDescription() or what().
 */
#pragma once
// The one error of every registry operation; its description is the text users see.
#include <stdexcept>
#include <string>

class ORVRegistryError : public std::exception {
public:
    enum class Case {
        network,
        server,
        invalidPayload,
        checksumMismatch,
        invalidResponse,
        missingChecksum,
        invalidShareCode,
        invalidSourceEncoding,
        wrongShareFormat,
        emptySource,
        emptyArchive,
        publisherTokenRequired,
        publisherTokenRejected,
    };

    static ORVRegistryError network(std::string text);
    static ORVRegistryError server(long status, std::string code, std::string message);
    static ORVRegistryError invalidPayload(std::string text);
    static ORVRegistryError checksumMismatch(std::string expected, std::string actual);
    static ORVRegistryError simple(Case errorCase); // the cases without payload

    Case errorCase() const noexcept { return case_; }
    long status() const noexcept { return status_; }
    // network/invalidPayload text, server code, checksum expected value
    const std::string& first() const noexcept { return first_; }
    // server message, checksum actual value
    const std::string& second() const noexcept { return second_; }

    std::string errorDescription() const;
    // The pointer points into description_, so the text stays valid only as long as this error
    // object lives.
    const char* what() const noexcept override { return description_.c_str(); }

    // Compares every field except description_, which is derived from the others.
    friend bool operator==(const ORVRegistryError& a, const ORVRegistryError& b)
    {
        return a.case_ == b.case_ && a.status_ == b.status_ && a.first_ == b.first_ && a.second_ == b.second_;
    }

private:
    ORVRegistryError(Case errorCase, long status, std::string first, std::string second);
    Case case_;
    long status_ = 0;
    std::string first_;
    std::string second_;
    std::string description_;
};
