// Owns the QApplication of the GUI tests. Every test process gets its own HOME and XDG folders so
// that settings, libraries and sockets of one test never meet another's or the developer's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

// libsecret's file keyring (below) leaks a few bytes inside GIO on every store; GLib has no frame
// pointers, so its own module is all that LeakSanitizer builds can tell such leaks by.
extern "C" const char* __lsan_default_suppressions() { return "leak:libglib-2.0.so\n"; }

int main(int argc, char** argv)
{
    QTemporaryDir home;
    const QByteArray root = home.path().toUtf8();
    for (const char* sub : {"config", "data", "cache", "runtime", "state"}) {
        QDir(home.path()).mkpath(sub);
    }
    QFile::setPermissions(home.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
    // CTest hands discovered tests only the first entry of an environment list, so the rest of
    // the test environment is set here.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C.UTF-8", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("no_proxy", "127.0.0.1,localhost", 0);
    setenv("NO_PROXY", "127.0.0.1,localhost", 0);
    // No test reaches the developer's keyring: secrets go to libsecret's file keyring here.
    setenv("SECRET_BACKEND", "file", 0);
    setenv("SECRET_FILE_TEST_PATH", (root + "/data/test.keyring").constData(), 0);
    setenv("SECRET_FILE_TEST_PASSWORD", "orvanta-tests", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
