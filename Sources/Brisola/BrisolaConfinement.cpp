/*
 * Confines the Brisola process in a fixed order: it checks the peer on descriptor 3, sets
 * no-new-privileges, the parent-death signal and no core files, and drops capabilities. It then
 * enforces Landlock at whatever ABI the kernel reports and loads a seccomp deny-list. Setting
 * no-new-privileges first is what lets an unprivileged process enforce Landlock and load the
 * seccomp filter. Every failure goes through refuse, so apply either returns the list of layers in
 * force or throws one runtime_error line.
 */
#include "BrisolaConfinement.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace BrisolaConfinement {

namespace {

[[noreturn]] void refuse(const std::string& what) { throw std::runtime_error("Brisola refused to start: " + what); }

std::string errnoText() { return std::strerror(errno); }

// Requires descriptor 3 to be a connected AF_UNIX stream socket whose peer runs under this
// process's user id.
void checkPeer(bool wrappedByBubblewrap)
{
    int type = 0;
    int domain = 0;
    socklen_t length = sizeof type;
    if (getsockopt(linkDescriptor, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        refuse("descriptor 3 is not a stream socket.");
    length = sizeof domain;
    if (getsockopt(linkDescriptor, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0 || domain != AF_UNIX)
        refuse("descriptor 3 is not a Unix socket.");
    ucred peer{};
    length = sizeof peer;
    // Inside bubblewrap's process namespace the application has no process number (0).
    if (getsockopt(linkDescriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid < 0 ||
        (peer.pid == 0 && !wrappedByBubblewrap))
        refuse("descriptor 3 has no connected peer.");
    if (peer.uid != getuid()) refuse("the peer on descriptor 3 belongs to another user.");
}

void restrictPrivileges()
{
    // Also the kernel's precondition for Landlock enforcement and for loading seccomp without
    // CAP_SYS_ADMIN, both done later in apply.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) refuse("no-new-privileges could not be set: " + errnoText());
    if (prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0)
        refuse("the parent-death signal could not be set: " + errnoText());
    const rlimit noCore{0, 0};
    if (setrlimit(RLIMIT_CORE, &noCore) != 0) refuse("core files could not be disabled: " + errnoText());
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void dropCapabilities()
{
    // The bounding set first (needs CAP_SETPCAP while we still hold it), then ambient, then the
    // three process sets.
    for (int capability = 0; capability <= 63; ++capability) {
        // Capabilities the kernel does not know make the read return something other than 1, so
        // they are skipped; a drop failing with EINVAL is tolerated too.
        if (prctl(PR_CAPBSET_READ, capability, 0, 0, 0) == 1 && prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 &&
            errno != EINVAL)
            refuse("capability " + std::to_string(capability) + " could not be dropped: " + errnoText());
    }
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    // Version 3 takes two data words; with both zeroed, capset clears the effective, permitted and
    // inheritable sets at once.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capset, &header, data) != 0) refuse("capabilities could not be dropped: " + errnoText());
}

// Landlock, written against the kernel's interface directly so that rights newer than the build
// machine's headers are handled too.
constexpr std::uint64_t fsExecute = 1ULL << 0, fsWriteFile = 1ULL << 1, fsReadFile = 1ULL << 2, fsReadDir = 1ULL << 3,
                        fsRemoveDir = 1ULL << 4, fsRemoveFile = 1ULL << 5, fsMakeChar = 1ULL << 6,
                        fsMakeDir = 1ULL << 7, fsMakeReg = 1ULL << 8, fsMakeSock = 1ULL << 9, fsMakeFifo = 1ULL << 10,
                        fsMakeBlock = 1ULL << 11, fsMakeSym = 1ULL << 12, fsRefer = 1ULL << 13, fsTruncate = 1ULL << 14,
                        fsIoctlDev = 1ULL << 15;
constexpr std::uint64_t netBindTCP = 1ULL << 0, netConnectTCP = 1ULL << 1;
constexpr std::uint64_t scopeAbstractUnixSocket = 1ULL << 0, scopeSignal = 1ULL << 1;

// Mirrors the kernel's ruleset attribute layout; applyLandlock passes only the prefix the running
// ABI understands.
struct RulesetAttributes {
    std::uint64_t handledAccessFS;
    std::uint64_t handledAccessNet;
    std::uint64_t scoped;
};

struct PathBeneath {
    std::uint64_t allowedAccess;
    std::int32_t parentFD;
} __attribute__((packed));

std::uint64_t fileRightsOf(int abi)
{
    // Bits 0 to 12, execute through make-symlink, are the ABI 1 rights; later ABIs add more, so
    // ABI 3 yields 0x7FFF.
    std::uint64_t rights = (1ULL << 13) - 1;
    if (abi >= 2) rights |= fsRefer;
    if (abi >= 3) rights |= fsTruncate;
    if (abi >= 5) rights |= fsIoctlDev;
    return rights;
}

void addRule(int ruleset, const std::string& path, std::uint64_t rights, std::uint64_t handled)
{
    const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return; // a folder this system does not have
    struct stat status { };
    // For a path that is not a folder, only rights that apply to a file are kept, since folder
    // rights would make the kernel refuse the rule.
    if (fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode))
        rights &= fsExecute | fsWriteFile | fsReadFile | fsTruncate | fsIoctlDev;
    // Rights outside the handled set are masked off; the kernel refuses a rule that allows a right
    // the ruleset does not handle.
    PathBeneath rule{rights & handled, fd};
    const long result = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    // close may change errno, so the add_rule error is kept for the message.
    const int saved = errno;
    close(fd);
    if (result != 0) {
        errno = saved;
        refuse("a Landlock rule for " + path + " could not be added: " + errnoText());
    }
}

// Returns the ABI in force, or 0 when the kernel has no Landlock.
int applyLandlock(const Settings& settings)
{
    // With no attributes and the version flag, this call returns the ABI number instead of a
    // ruleset.
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi <= 0) return 0;
    RulesetAttributes attributes{fileRightsOf(static_cast<int>(abi)), 0, 0};
    // The struct size passed grows with the ABI: one word of file rights up to ABI 3, adding
    // network rights from ABI 4 and scopes from ABI 6. An older kernel thus gets only the fields
    // it knows.
    std::size_t size = sizeof(std::uint64_t);
    if (abi >= 4) {
        // No network rule is added below, so handling TCP bind and connect denies both outright.
        attributes.handledAccessNet = netBindTCP | netConnectTCP;
        size = 2 * sizeof(std::uint64_t);
    }
    if (abi >= 6) {
        attributes.scoped = scopeAbstractUnixSocket | scopeSignal;
        size = sizeof attributes;
    }
    const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attributes, size, 0));
    if (ruleset < 0) refuse("the Landlock ruleset could not be created: " + errnoText());
    const std::uint64_t handled = attributes.handledAccessFS;
    const std::uint64_t readExecute = fsExecute | fsReadFile | fsReadDir;
    // Folders and files not named in a rule get none of the handled rights.
    for (const auto& folder : settings.readOnlyFolders) addRule(ruleset, folder, readExecute, handled);
    addRule(ruleset, "/proc/self", fsReadFile | fsReadDir, handled);
    addRule(ruleset, "/dev/null", fsReadFile | fsWriteFile, handled);
    addRule(ruleset, "/dev/urandom", fsReadFile, handled);
    // Everything beneath the private folder except device, fifo and socket nodes.
    addRule(ruleset, settings.privateFolder,
            handled & ~(fsMakeChar | fsMakeBlock | fsMakeFifo | fsMakeSock | fsIoctlDev), handled);
    if (syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) refuse("Landlock could not be enforced: " + errnoText());
    // The descriptor is not needed once enforced; the restriction stays on the process.
    close(ruleset);
    return static_cast<int>(abi);
}

void applySeccomp()
{
    // Allows by default and denies only the listed calls, each with EPERM unless another error is
    // given.
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter) refuse("the seccomp filter could not be made.");
    const auto deny = [&](int number, unsigned count = 0, const scmp_arg_cmp* conditions = nullptr, int error = EPERM) {
        // seccomp_syscall_resolve_name gives a negative number for a name this architecture lacks,
        // so that name is skipped.
        if (number < 0) return; // not a call of this architecture
        if (seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(error), number, count, conditions) != 0) {
            seccomp_release(filter);
            refuse("a seccomp rule could not be added.");
        }
    };
    for (const char* name : {"socket",
                             "socketpair",
                             "connect",
                             "bind",
                             "listen",
                             "accept",
                             "accept4",
                             "execve",
                             "execveat",
                             "fork",
                             "vfork",
                             "tkill",
                             "ptrace",
                             "process_vm_readv",
                             "process_vm_writev",
                             "pidfd_open",
                             "pidfd_getfd",
                             "pidfd_send_signal",
                             "process_madvise",
                             "mount",
                             "umount2",
                             "mount_setattr",
                             "move_mount",
                             "open_tree",
                             "fsopen",
                             "fsconfig",
                             "fsmount",
                             "fspick",
                             "pivot_root",
                             "chroot",
                             "unshare",
                             "setns",
                             "bpf",
                             "perf_event_open",
                             "keyctl",
                             "add_key",
                             "request_key",
                             "userfaultfd",
                             "io_uring_setup",
                             "io_uring_enter",
                             "io_uring_register",
                             "kexec_load",
                             "kexec_file_load",
                             "init_module",
                             "finit_module",
                             "delete_module",
                             "open_by_handle_at"})
        deny(seccomp_syscall_resolve_name(name));
    // Threads only: a clone without CLONE_THREAD would be a new process.
    const scmp_arg_cmp notThread = SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0);
    // Denies a clone whose first argument, the flags, has CLONE_THREAD clear.
    deny(SCMP_SYS(clone), 1, &notThread);
    deny(SCMP_SYS(clone3), 0, nullptr, ENOSYS); // the C library then falls back to clone
    // Signals only to this process.
    const scmp_arg_cmp otherProcess = SCMP_A0(SCMP_CMP_NE, static_cast<scmp_datum_t>(getpid()));
    deny(SCMP_SYS(kill), 1, &otherProcess);
    deny(SCMP_SYS(tgkill), 1, &otherProcess);
    deny(SCMP_SYS(rt_sigqueueinfo), 1, &otherProcess);
    deny(SCMP_SYS(rt_tgsigqueueinfo), 1, &otherProcess);
    const int loaded = seccomp_load(filter);
    // The context is freed whether or not loading worked; the loaded filter stays in force.
    seccomp_release(filter);
    if (loaded != 0) refuse("the seccomp filter could not be loaded.");
}

} // namespace

// Applies the layers in the order described above and returns their names, such as
// no-new-privileges, capabilities-dropped, no-core-files, landlock-N, bubblewrap and seccomp.
std::vector<std::string> apply(const Settings& settings)
{
    checkPeer(settings.wrappedByBubblewrap);
    restrictPrivileges();
    // Inside bubblewrap the parent is its own init; --die-with-parent covers that case.
    if (!settings.wrappedByBubblewrap && getppid() == 1) refuse("the application is gone.");
    dropCapabilities();
    std::vector<std::string> layers = {"no-new-privileges", "capabilities-dropped", "no-core-files"};
    // Landlock is optional only under bubblewrap; without it, a kernel with no Landlock makes
    // apply refuse.
    const int landlock = applyLandlock(settings);
    if (landlock > 0)
        layers.push_back("landlock-" + std::to_string(landlock));
    else if (!settings.wrappedByBubblewrap)
        refuse("neither Landlock nor bubblewrap is available.");
    if (settings.wrappedByBubblewrap) layers.push_back("bubblewrap");
    applySeccomp();
    layers.push_back("seccomp");
    return layers;
}

} // namespace BrisolaConfinement
