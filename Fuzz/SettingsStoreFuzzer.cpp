// Reads arbitrary bytes as the settings file through the settings store, as every reader of a
// setting does, then writes a key over them: a broken file is set aside and the new file reads back.
#include "Foundation/BasicSettingsStore.hpp"
#include "FuzzSupport.hpp"

#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool configured = [] {
        ::setenv("XDG_CONFIG_HOME", FuzzSupport::temporaryFolder().c_str(), 1);
        return true;
    }();
    (void)configured;
    std::filesystem::remove_all(FuzzSupport::temporaryFolder() / "Orvanta");
    FuzzSupport::writeFile("Orvanta/settings.json", FuzzSupport::text(data, size));
    (void)BasicSettingsStore::readString("Orvanta.Fuzz.Text", "fallback");
    (void)BasicSettingsStore::readBool("Orvanta.Runtime.Enabled", false);
    (void)BasicSettingsStore::readNumber("Orvanta.Runtime.StatementBudget", 2'500'000);
    (void)BasicSettingsStore::read("Orvanta.Fuzz.Any");
    try {
        BasicSettingsStore::write("Orvanta.Fuzz.Written", 7);
    } catch (const std::exception&) {
        return 0;
    }
    if (BasicSettingsStore::readNumber("Orvanta.Fuzz.Written", 0) != 7) std::abort();
    return 0;
}
