// Brisola: the confined host of one native library session. The application starts it with one
// end of a socketpair as descriptor 3 and a private folder as HOME and TMPDIR.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "BrisolaConfinement.hpp"
#include "BrisolaSession.hpp"

namespace {

namespace fs = std::filesystem;

// The private folder: an existing directory of this user that nobody else may enter.
bool isPrivateFolder(const char* path)
{
    struct stat status { };
    return path && *path == '/' && lstat(path, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == getuid() &&
        (status.st_mode & 077) == 0;
}

std::vector<std::string> readOnlyFolders()
{
    std::vector<std::string> folders = {"/usr", "/lib", "/lib64", "/lib32", "/bin", "/sbin", "/etc"};
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        folders.push_back(executable.parent_path().string());
        folders.push_back((executable.parent_path().parent_path() / "lib").string());
    }
    if (const char* runtime = std::getenv("ORV_SWIFT_RUNTIME_FOLDER"); runtime && *runtime == '/')
        folders.emplace_back(runtime);
    return folders;
}

} // namespace

int main()
{
    const char* privateFolder = std::getenv("TMPDIR");
    if (!isPrivateFolder(privateFolder)) {
        std::fputs("Brisola refused to start: TMPDIR is not a private folder of this user.\n", stderr);
        return 1;
    }
    std::vector<std::string> layers;
    try {
        const char* wrapped = std::getenv("ORV_BRISOLA_BUBBLEWRAP");
        layers = BrisolaConfinement::apply({privateFolder, readOnlyFolders(), wrapped && std::string(wrapped) == "1"});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return BrisolaSession::serve(BrisolaConfinement::linkDescriptor, layers, privateFolder);
}
