/*
 * Carries out the file operations a library may request on a location the user picks: read text,
 * read data, write text, write data and list a folder. `perform` dispatches on the operation name.
 * Each handler decodes its payload and builds a panel titled with the library's namespace. It then
 * runs the picker on the GUI thread through `choose`, reads, writes atomically or lists the
 * choice, and encodes a reply. `consentDetail` decodes the same payload before consent to describe
 * the request.
 */
#include "CapabilityBroker/ORVUserSelectedFiles.hpp"

#include "CapabilityBroker/ORVBrokerError.hpp"
#include "CapabilityBroker/ORVCapabilityConsentText.hpp"
#include "CapabilityBroker/ORVCapabilityFileAccess.hpp"
#include "CapabilityBroker/ORVCapabilityFilePicker.hpp"
#include "Foundation/BasicFileWriting.hpp"
#include "Foundation/BasicUnicode.hpp"
#include "Run/GuiThreadCall.hpp"

namespace ORVUserSelectedFiles {
namespace {
using Error = ORVBrokerError;
using ORVCapabilityFilePicker::Panel;
using ORVCapabilityFilePicker::Selection;
using Options = std::optional<ORVOSCapabilityFilePickerOptions>;
using Bytes = std::vector<std::uint8_t>;

// 1,048,576 bytes; bounds both a text file that is read and the text a library asks to write.
constexpr std::size_t maximumTextBytes = 1024 * 1024;
// 524,288 bytes, the matching bound for binary reads and writes.
constexpr std::size_t maximumDataBytes = 512 * 1024;

// Fills %1 with the namespace; for example, "Choose a file for %1" with "x" gives "Choose a file
// for x".
QString withNamespace(const char* text, const std::string& nameSpace)
{
    return QString::fromUtf8(text).arg(QString::fromStdString(nameSpace));
}

std::filesystem::path choose(Panel panel, const Options& options, const std::optional<QStringList>& types)
{
    // The library's options are applied first; validated content types then replace the panel's
    // types. With nullopt, the panel keeps the types the options left.
    panel = ORVCapabilityFilePicker::withOptions(std::move(panel), options);
    if (types) {
        panel.contentTypes = *types;
    }
    // A dismissed picker becomes cancelled here, so no handler ever continues without a chosen
    // path.
    auto chosen = onGuiThread([&] { return ORVCapabilityFilePicker::run(panel); });
    if (!chosen) {
        throw Error(Error::Case::cancelled);
    }
    return *chosen;
}

Panel openPanel(const char* title, const char* message, const std::string& nameSpace)
{
    // The two trailing empty fields leave the suggested name and content types unset for open
    // panels.
    return {withNamespace(title, nameSpace), QString::fromUtf8(message), "Open", Selection::file, {}, {}};
}

Panel savePanel(const char* title, const char* message, const std::optional<std::string>& suggestedName,
                const char* fallbackName, const std::string& nameSpace)
{
    // A missing or empty suggested name falls back to the handler's default, such as "Export.txt".
    const QString name = suggestedName && !suggestedName->empty() ? QString::fromStdString(*suggestedName)
                                                                  : QString::fromUtf8(fallbackName);
    return {withNamespace(title, nameSpace), QString::fromUtf8(message), "Save", Selection::destination, name, {}};
}

Bytes readText(const Bytes& payload, const std::string& nameSpace)
{
    const Options options = ORVCapabilityFilePicker::decodePickerOptions(payload);
    const auto types = ORVCapabilityFilePicker::validatedContentTypes(options);
    const auto file = choose(openPanel("Choose a text file for %1",
                                       "Orvanta will give this library access only to the file you select.", nameSpace),
                             options, types);
    // Reads at most maximumTextBytes. The third argument is the error case for a selection that is
    // not a regular file.
    std::string bytes = ORVCapabilityFileAccess::readRegularFile(file, maximumTextBytes, Error::Case::notRegularFile);
    // Checked after reading, so a file that is not valid UTF-8 is rejected with notUTF8 and its
    // contents are never returned.
    if (!BasicUnicode::isValidUTF8(bytes)) {
        throw Error(Error::Case::notUTF8);
    }
    // The reply carries the contents and the bare file name, never the full path.
    return ORVOSWire::encode(ORVOSCapabilityTextPayload{std::move(bytes), file.filename().string()});
}

Bytes readData(const Bytes& payload, const std::string& nameSpace)
{
    const Options options = ORVCapabilityFilePicker::decodePickerOptions(payload);
    const auto types = ORVCapabilityFilePicker::validatedContentTypes(options);
    const auto file =
        choose(openPanel("Choose a file for %1",
                         "Only the file you select will be read. Binary reads are limited to 512 KiB.", nameSpace),
               options, types);
    const std::string bytes =
        ORVCapabilityFileAccess::readRegularFile(file, maximumDataBytes, Error::Case::notRegularFile);
    // The bytes are copied from the string into a byte vector; the third field stays empty.
    return ORVOSWire::encode(
        ORVOSCapabilityBinaryPayload{Bytes(bytes.begin(), bytes.end()), file.filename().string(), std::nullopt});
}

Bytes writeText(const Bytes& payload, const std::string& nameSpace)
{
    const auto request = ORVOSWire::decode<ORVOSCapabilityFilePayload>(payload);
    // The size is checked before any panel is shown, so an oversized request never reaches the
    // user.
    if (request.text.size() > maximumTextBytes) {
        throw Error(Error::Case::payloadTooLarge);
    }
    const auto types = ORVCapabilityFilePicker::validatedContentTypes(request.pickerOptions);
    const auto destination =
        choose(savePanel("Choose where %1 may save a file", "Choose the destination for this file.",
                         request.suggestedName, "Export.txt", nameSpace),
               request.pickerOptions, types);
    BasicFileWriting::writeAtomically(destination, request.text);
    // Write-text replies with the full destination path and its name, while write-data replies
    // with only the name, twice.
    return ORVOSWire::encode(ORVOSCapabilityTextPayload{destination.string(), destination.filename().string()});
}

Bytes writeData(const Bytes& payload, const std::string& nameSpace)
{
    const auto request = ORVOSWire::decode<ORVOSCapabilityBinaryPayload>(payload);
    if (request.data.size() > maximumDataBytes) {
        throw Error(Error::Case::payloadTooLarge);
    }
    const auto types = ORVCapabilityFilePicker::validatedContentTypes(request.pickerOptions);
    const auto destination =
        choose(savePanel("Choose where %1 may save binary data", "Choose the destination for this data.",
                         request.suggestedName, "Export.bin", nameSpace),
               request.pickerOptions, types);
    BasicFileWriting::writeAtomically(
        destination, std::string_view(reinterpret_cast<const char*>(request.data.data()), request.data.size()));
    const std::string name = destination.filename().string();
    return ORVOSWire::encode(ORVOSCapabilityTextPayload{name, name});
}

Bytes listDirectory(const Bytes& payload, const std::string& nameSpace)
{
    const Options options = ORVCapabilityFilePicker::decodePickerOptions(payload);
    // Content types do not apply to a folder, so `choose` gets nullopt and only the picker options
    // shape the panel.
    const Panel panel{withNamespace("Choose a folder for %1", nameSpace),
                      "Only immediate, non-hidden child names and basic metadata will be listed.",
                      "Choose Folder",
                      Selection::folder,
                      {},
                      {}};
    const auto folder = choose(panel, options, std::nullopt);
    auto listing = ORVCapabilityFileAccess::list(folder, false);
    // wasTruncated is passed through, so the library can tell when the listing was cut short.
    return ORVOSWire::encode(ORVOSCapabilityDirectoryListing{std::move(listing.items), listing.wasTruncated});
}
} // namespace

// Write requests carry their picker options inside the file or binary record; the other operations
// send picker options alone. Types are joined as "a, b", and no options or an empty list gives
// "any supported file type". The title is cut to 100 by `cut`. A decoding failure propagates, so a
// malformed payload fails before consent.
std::string consentDetail(const std::string& operation, const std::vector<std::uint8_t>& payload)
{
    Options options;
    if (operation == "write-text") {
        options = ORVOSWire::decode<ORVOSCapabilityFilePayload>(payload).pickerOptions;
    } else if (operation == "write-data") {
        options = ORVOSWire::decode<ORVOSCapabilityBinaryPayload>(payload).pickerOptions;
    } else {
        options = ORVCapabilityFilePicker::decodePickerOptions(payload);
    }
    std::string types;
    if (options && !options->allowedContentTypes.empty()) {
        for (const std::string& type : options->allowedContentTypes) {
            types += (types.empty() ? "" : ", ") + type;
        }
    } else {
        types = "any supported file type";
    }
    const std::string title = options && options->title ? ORVCapabilityConsentText::cut(*options->title, 100) : "";
    // Without a title, the detail ends with ". " and nothing after it.
    return "A native file panel will ask you to select a location. Allowed types: " + types + ". " + title;
}

std::vector<std::uint8_t> perform(const std::string& operation, const std::vector<std::uint8_t>& payload,
                                  const std::string& nameSpace)
{
    // Each operation name is compared exactly; any other name falls through to the unsupported
    // error below.
    if (operation == "read-text") return readText(payload, nameSpace);
    if (operation == "read-data") return readData(payload, nameSpace);
    if (operation == "write-text") return writeText(payload, nameSpace);
    if (operation == "write-data") return writeData(payload, nameSpace);
    if (operation == "list-directory") return listDirectory(payload, nameSpace);
    throw ORVBrokerError::unsupported(capability, operation);
}

} // namespace ORVUserSelectedFiles
