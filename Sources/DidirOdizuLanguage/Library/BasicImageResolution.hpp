#pragma once
// Turns an image name given by a program into a local image file.
#include <filesystem>
#include <string_view>

class BasicRuntime;

// The local file for an image name: a name loaded with ImageList.LoadImage gives its recorded
// file; an "http" or "https" address is downloaded into the image cache folder (again on every
// call unless it was loaded); anything else is a local path resolved against the working
// directory. Does not check that the file exists. Download, folder and write failures are
// thrown (language errors for bad addresses, BasicPlatformError for the disk).
std::filesystem::path resolvedImageURL(BasicRuntime& runtime, std::string_view name);

// The image cache folder "Orvanta-ImageCache" in the user's private temporary folder, created
// when missing.
std::filesystem::path basicImageCacheFolder();
