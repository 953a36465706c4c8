// The X11 keyboard service against an Xvfb server the test starts, with a focused window of its
// own that records the typed characters.
#include "Devices/X11KeyboardService.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <future>
#include <string>
#include <thread>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// An Xvfb on a display number it chooses itself, stopped with the object.
class XvfbServer {
public:
    // Starts Xvfb with -displayfd set to the write end of a pipe, so the server itself picks a
    // free display number and writes it back followed by a newline. The constructor reads that
    // number one byte at a time and stores it as the display name. For example, if the server
    // writes "5\n", name_ becomes ":5". If any step fails, name_ stays empty, and the test checks
    // for that before doing anything else.
    XvfbServer()
    {
        int pipeEnds[2];
        // Without a pipe there is no way to learn the display, so both name_ and pid_ keep their
        // empty values and the destructor does nothing.
        if (::pipe(pipeEnds) != 0) return;
        // The child inherits this descriptor because no spawn file actions are given. Xvfb
        // receives the descriptor's number as text.
        const std::string fd = std::to_string(pipeEnds[1]);
        std::vector<std::string> words = {"Xvfb", "-displayfd", fd, "-nolisten", "tcp", "-screen", "0", "640x480x24"};
        std::vector<char*> argv;
        // Each pointer refers into a string in `words`, and those strings outlive the spawn call.
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        // On failure pid_ goes back to 0 so the destructor never signals or waits on a stray
        // value. Once the parent closes its own write end on the next line, the read loop sees end
        // of file as soon as no child holds the pipe. It does not have to sit out the timeout.
        if (::posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
        ::close(pipeEnds[1]);
        std::string number;
        char c;
        // Each byte is awaited for at most 20 seconds. The loop stops on a timeout, end of file, a
        // failed read or the newline, so `number` gets only what came before the newline.
        pollfd ready{pipeEnds[0], POLLIN, 0};
        while (::poll(&ready, 1, 20000) > 0 && ::read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(pipeEnds[0]);
        // An empty `number`, from a timeout or a server that never started, leaves the name empty.
        if (!number.empty()) name_ = ":" + number;
    }
    // waitpid reaps the stopped server, so no zombie is left behind and the display is gone before
    // the next test starts.
    ~XvfbServer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = 0;
    std::string name_;
};

// Spawns a command-line tool whose child environment holds only DISPLAY and PATH, waits for it,
// and returns its exit code. It returns -1 if the tool could not be spawned or did not exit
// normally, for example when a signal killed it.
int runTool(const std::string& display, std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"DISPLAY=" + display, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Keysyms below 0x100 match their Latin-1 code points, so these are encoded as UTF-8. Values below
// 0x80 give one byte and the rest give two. For é (0xE9), the first byte is 0xC0 | (0xE9 >> 6 = 3)
// = 0xC3 and the second is 0x80 | (0xE9 & 0x3F = 0x29) = 0xA9, which gives "\xc3\xa9". Any larger
// keysym gives an empty string.
std::string latin1ToUTF8(KeySym symbol)
{
    std::string out;
    if (symbol < 0x80) {
        out += static_cast<char>(symbol);
    } else if (symbol < 0x100) {
        out += static_cast<char>(0xC0 | (symbol >> 6));
        out += static_cast<char>(0x80 | (symbol & 0x3F));
    }
    return out;
}

} // namespace

TEST(X11KeyboardService, TypesIntoTheFocusedWindowAndSeesHeldShift)
{
    XvfbServer server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";

    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(display, window, KeyPressMask);
    XMapRaised(display, window);
    // The map request must be processed before focus is set, because the server refuses focus for
    // a window that is not viewable.
    XSync(display, False);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    // This makes sure the focus is in place before the service starts typing.
    XSync(display, False);

    X11KeyboardService keyboard(server.name());
    ASSERT_TRUE(keyboard.mayPostEvents());
    EXPECT_FALSE(keyboard.isActive(BasicKeyboardService::Modifier::shift));
    // The window reads its events while the text is typed, as a live application does.
    auto typing = std::async(std::launch::async, [&] { return keyboard.typeText("h\xc3\xa9llo"); });
    std::string typed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // "h\xc3\xa9llo" is six bytes: h, two for é, l, l, o. The loop therefore runs until every byte
    // has arrived or 20 seconds have passed.
    while (typed.size() < 6 && std::chrono::steady_clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            // When the server's keyboard mapping changes, refreshing Xlib's cached copy lets later
            // lookups see the new keysyms.
            if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
            // Index 0 takes the key's unshifted keysym. Only presses count, so each typed
            // character is recorded once.
            if (event.type == KeyPress) typed += latin1ToUTF8(XLookupKeysym(&event.xkey, 0));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // This waits for the typing thread even when the deadline ended the loop early.
    EXPECT_TRUE(typing.get());
    EXPECT_EQ(typed, "h\xc3\xa9llo");

    // xdotool is a separate client holding shift at the server, so isActive has to read the
    // server's modifier state and not its own. A non-zero or -1 result stops the test.
    ASSERT_EQ(runTool(server.name(), {"xdotool", "keydown", "shift"}), 0);
    EXPECT_TRUE(keyboard.isActive(BasicKeyboardService::Modifier::shift));
    EXPECT_FALSE(keyboard.isActive(BasicKeyboardService::Modifier::control));
    ASSERT_EQ(runTool(server.name(), {"xdotool", "keyup", "shift"}), 0);
    EXPECT_FALSE(keyboard.isActive(BasicKeyboardService::Modifier::shift));
    XCloseDisplay(display);
}

// No server listens on this display name, so each call must fail quietly instead of posting or
// crashing.
TEST(X11KeyboardService, WithoutADisplayNothingIsHeldOrPosted)
{
    X11KeyboardService keyboard(":999999");
    EXPECT_FALSE(keyboard.mayPostEvents());
    EXPECT_FALSE(keyboard.isActive(BasicKeyboardService::Modifier::shift));
    EXPECT_FALSE(keyboard.typeText("x"));
}
