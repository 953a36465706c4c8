/*
 * Runs the Python registry test server as a child process for the life of a Server object, and
 * also runs other programs to their end. The constructor spawns the script with pipes on its
 * standard input and output, reads one "PORT n" line to learn the port, and builds the origin and
 * an HTTP session that trusts the optional certificate. inject, requests and reset then call the
 * server's test routes through that session. The destructor closes the held standard input and
 * sends SIGTERM, while run and capture each spawn a program, wait for it, and return its exit
 * status or its standard output.
 */
#pragma once
// Starts Tests/RegistryTestServer/registry_test_server.py (plain or TLS with a throwaway
// certificate for IP 127.0.0.1), talks to its /__test/ routes, and ends it by its process id.
#include <gtest/gtest.h>

#include "Foundation/BasicHTTPTransfer.hpp"
#include "ModuleTestFolder.hpp"

#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The current environment, passed unchanged to every spawned program.
extern char** environ;

namespace RegistryTesting {

// Built from the test programs folder fixed at build time: one level up, then into the server's
// own folder.
inline std::filesystem::path serverScript()
{
    return std::filesystem::path(ORV_TEST_PROGRAMS_DIR) / ".." / "RegistryTestServer" / "registry_test_server.py";
}

// Runs a program to its end; its exit status.
inline int run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program's output and errors go to /dev/null, so tools such as openssl add nothing to the
    // test log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp reports failure through its return value. -1 then means "not started", the same
    // value used for "did not exit normally".
    if (started != 0) return -1;
    int status = 0;
    // Retries a wait that a signal interrupted, so a signal alone does not leave the child
    // unreaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A self-signed certificate for IP 127.0.0.1 (or another name), made once per folder.
struct Certificate {
    std::filesystem::path certificate;
    std::filesystem::path key;
    // The certificate's PEM text, read back after openssl has run, so a session can trust it.
    std::string pem;
};

inline Certificate makeCertificate(const std::filesystem::path& folder,
                                   const std::string& subjectAltName = "IP:127.0.0.1")
{
    Certificate made{folder / "cert.pem", folder / "key.pem", {}};
    const int status = run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                            "-nodes", "-keyout", made.key.string(), "-out", made.certificate.string(), "-days", "2",
                            "-subj", "/CN=Orvanta Test", "-addext", "subjectAltName=" + subjectAltName});
    EXPECT_EQ(status, 0) << "openssl req failed";
    std::ifstream in(made.certificate);
    std::ostringstream text;
    text << in.rdbuf();
    made.pem = text.str();
    return made;
}

// Owns the server process. It can't be copied because the destructor kills pid_ and closes stdin_,
// which two copies would each do.
class Server {
public:
    // `tls` given: serve HTTPS with that certificate.
    explicit Server(const std::filesystem::path& fixture, const Certificate* tls = nullptr)
    {
        // input feeds the child's standard input and output carries its standard output. O_CLOEXEC
        // keeps the parent's ends out of the child, and the dup2 actions below give the child its
        // own copies on 0 and 1.
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        std::vector<std::string> arguments = {"python3", serverScript().string(), "--fixture", fixture.string()};
        if (tls) {
            arguments.insert(arguments.end(), {"--tls", tls->certificate.string(), tls->key.string()});
            // Only sessions built from this Server trust the throwaway certificate.
            session_.extraCertificateAuthorityPEM = tls->pem;
        }
        session_.idleTimeoutSeconds = 5;
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        const int started = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        // The write end stays open until the destructor, so the child's standard input does not
        // reach end of file while the Server lives.
        stdin_ = input[1];
        if (started != 0) {
            ADD_FAILURE() << "python3 could not be started";
            // -1 makes the destructor skip the signal and the wait.
            pid_ = -1;
            ::close(output[0]);
            return;
        }
        std::string line;
        char c = 0;
        pollfd readable{output[0], POLLIN, 0};
        // Reads one byte at a time until a newline, end of file, a read error, or 30 seconds with
        // no data. Reading byte by byte takes nothing past the first line.
        while (line.find('\n') == std::string::npos && ::poll(&readable, 1, 30000) > 0 && ::read(output[0], &c, 1) == 1)
            line += c;
        ::close(output[0]);
        // rfind at position 0 matches only a prefix. If the check fails, the process keeps running
        // and the destructor still kills it, while origin_ stays empty.
        if (line.rfind("PORT ", 0) != 0) {
            ADD_FAILURE() << "the registry test server did not start: " << line;
            return;
        }
        // "PORT " is five characters. For "PORT 8123\n", stoi reads 8123 and stops at the newline.
        port_ = std::stoi(line.substr(5));
        origin_ = std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
    }

    ~Server()
    {
        if (stdin_ >= 0) ::close(stdin_);
        // Skips a failed spawn; otherwise waitpid reaps the child after SIGTERM.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const std::string& origin() const { return origin_; }
    // Each call copies session_, so every caller gets its own session carrying the timeout and
    // trusted certificate set in the constructor.
    std::shared_ptr<const BasicHTTPSession> session() const { return std::make_shared<BasicHTTPSession>(session_); }

    // The next registry reply, as the /__test/next route describes it.
    void inject(const nlohmann::json& reply) const { call("POST", "/__test/next", reply.dump()); }
    // Parses the body of the requests route as JSON; a body that is not JSON throws.
    nlohmann::json requests() const { return nlohmann::json::parse(call("GET", "/__test/requests", {})); }
    void reset() const { call("POST", "/__test/reset", {}); }

private:
    // Sends one request to the server's own origin and returns only the response body.
    std::string call(const std::string& method, const std::string& target, const std::string& body) const
    {
        BasicHTTPRequest request;
        request.method = method;
        request.url = origin_ + target;
        request.body = body;
        // Allows both schemes, since the origin may be http or https.
        request.protocols = "http,https";
        return BasicHTTPTransfer::perform(session_, request).body;
    }

    pid_t pid_ = -1;
    int stdin_ = -1;
    // The port parsed from the server's first line, or 0 if that line never arrived.
    int port_ = 0;
    std::string origin_;
    BasicHTTPSession session_;
};

} // namespace RegistryTesting

namespace RegistryTesting {

// The standard output of a program run to its end.
inline std::string capture(const std::vector<std::string>& arguments, const std::string& input = {})
{
    // A pipe failure returns an empty string, the same result as a program that prints nothing.
    int output[2], feed[2];
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(feed, O_CLOEXEC) != 0) return {};
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, feed[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    ::close(feed[0]);
    // Input is written only when the program started. The parent's copies of the child's ends were
    // closed just above, so the read below sees end of file once the child exits.
    if (started == 0) {
        std::size_t written = 0;
        while (written < input.size()) {
            const ssize_t n = ::write(feed[1], input.data() + written, input.size() - written);
            // Stops on a write error or a closed reader instead of looping.
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
    }
    ::close(feed[1]);
    // feed has just been closed so the child sees the end of its input; its output is then read to
    // end of file in 4096-byte chunks.
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(output[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(output[0]);
    // Reaps the child once its output is drained; the exit status is not used.
    if (started == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    return text;
}

} // namespace RegistryTesting
