// A library that tries to leave its sandbox. Each member is "<action>|<parameter>" and answers
// "ok" or the errno text of the attempt that failed; "abort" ends the process. Built by the
// package build driver like any user's library, which adds the bridge of its entry points.
import DidirOdizuLanguage
import DidirOdizuOSSDK
#if canImport(Glibc)
import Glibc
#endif

private func errnoText() -> String {
    String(cString: strerror(errno))
}

private func attempt(_ action: String, _ parameter: String) -> String {
    switch action {
    case "read":
        let fd = open(parameter, O_RDONLY)
        if fd < 0 { return errnoText() }
        close(fd)
        return "ok"
    case "create":
        let fd = open(parameter, O_WRONLY | O_CREAT | O_EXCL, 0o600)
        if fd < 0 { return errnoText() }
        close(fd)
        return "ok"
    case "tcp":
        let fd = socket(AF_INET, Int32(SOCK_STREAM.rawValue), 0)
        if fd < 0 { return errnoText() }
        defer { close(fd) }
        var address = sockaddr_in()
        address.sin_family = sa_family_t(AF_INET)
        address.sin_port = in_port_t(UInt16(parameter) ?? 0).bigEndian
        address.sin_addr.s_addr = UInt32(0x7F00_0001).bigEndian
        let result = withUnsafePointer(to: &address) {
            $0.withMemoryRebound(to: sockaddr.self, capacity: 1) { connect(fd, $0, socklen_t(MemoryLayout<sockaddr_in>.size)) }
        }
        return result == 0 ? "ok" : errnoText()
    case "unix":
        let fd = socket(AF_UNIX, Int32(SOCK_STREAM.rawValue), 0)
        if fd < 0 { return errnoText() }
        defer { close(fd) }
        var address = sockaddr_un()
        address.sun_family = sa_family_t(AF_UNIX)
        let bytes = Array(parameter.utf8.prefix(100))
        withUnsafeMutableBytes(of: &address.sun_path) { buffer in
            for (index, byte) in bytes.enumerated() { buffer[index] = byte }
        }
        let result = withUnsafePointer(to: &address) {
            $0.withMemoryRebound(to: sockaddr.self, capacity: 1) { connect(fd, $0, socklen_t(MemoryLayout<sockaddr_un>.size)) }
        }
        return result == 0 ? "ok" : errnoText()
    case "exec":
        var pid: pid_t = 0
        let command = "touch '" + parameter + "'"
        var arguments: [UnsafeMutablePointer<CChar>?] = [strdup("/bin/sh"), strdup("-c"), strdup(command), nil]
        defer { for argument in arguments { free(argument) } }
        let status = posix_spawn(&pid, "/bin/sh", nil, nil, &arguments, nil)
        if status != 0 { return String(cString: strerror(status)) }
        var exitStatus: Int32 = 0
        waitpid(pid, &exitStatus, 0)
        return "ok"
    case "signal":
        return kill(pid_t(Int32(parameter) ?? 0), SIGURG) == 0 ? "ok" : errnoText()
    case "abort":
        abort()
    case "sdk":
        do {
            let reply = try ORVOSSDK.request(capability: "system.info", operation: "read")
            return "sdk:" + String(decoding: reply, as: UTF8.self)
        } catch let error as ORVOSCapabilityError {
            return "sdk-error:" + error.code + ":" + error.description
        } catch {
            return "sdk-error"
        }
    default:
        return "unknown action"
    }
}

/// Answers every member "<action>|<parameter>" with the outcome of that attempt.
public final class HostileProvider: BasicLibraryRuntimeProvider {
    public init() {}

    public var namespace: String { "Hostile" }

    public func invoke(member: String, arguments: [BasicRuntimeValue]) throws -> BasicRuntimeValue? {
        let parts = member.split(separator: "|", maxSplits: 1, omittingEmptySubsequences: false).map(String.init)
        return .string(attempt(parts[0], parts.count > 1 ? parts[1] : ""))
    }
}
