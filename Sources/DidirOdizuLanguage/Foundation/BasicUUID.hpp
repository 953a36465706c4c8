#pragma once
#include <string>

struct BasicUUID {
    BasicUUID() = delete;

    // A new random (version 4) UUID in its 36-character upper-case text form,
    // such as "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    static std::string randomText();
};
