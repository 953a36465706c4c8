// A library that tries to leave its sandbox. Each member is "<action>|<parameter>" and answers
// "ok" or the errno text of the attempt that failed; "abort" ends the process.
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

private final class Instance {}

private func stringValue(_ text: String) -> String {
    var escaped = ""
    for character in text.unicodeScalars {
        switch character {
        case "\"": escaped += "\\\""
        case "\\": escaped += "\\\\"
        default: escaped.unicodeScalars.append(character)
        }
    }
    return "{\"handled\":true,\"value\":{\"kind\":\"string\",\"string\":\"" + escaped + "\"}}"
}

// The member name of a bridge request: the text after "member":" up to the next quote.
private func member(of request: String) -> String? {
    let marker = Array("\"member\":\"".utf8)
    let bytes = Array(request.utf8)
    guard bytes.count >= marker.count else { return nil }
    for start in 0...(bytes.count - marker.count) where Array(bytes[start..<(start + marker.count)]) == marker {
        let rest = bytes[(start + marker.count)...]
        guard let end = rest.firstIndex(of: UInt8(ascii: "\"")) else { return nil }
        return String(decoding: bytes[(start + marker.count)..<end], as: UTF8.self)
    }
    return nil
}

private func contains(_ text: String, _ part: String) -> Bool {
    let haystack = Array(text.utf8)
    let needle = Array(part.utf8)
    guard haystack.count >= needle.count else { return false }
    for start in 0...(haystack.count - needle.count) where Array(haystack[start..<(start + needle.count)]) == needle {
        return true
    }
    return false
}

@_cdecl("ORV_Library_Create")
public func ORV_Library_Create() -> UnsafeMutableRawPointer? {
    Unmanaged.passRetained(Instance()).toOpaque()
}

@_cdecl("ORV_Library_Destroy")
public func ORV_Library_Destroy(_ instance: UnsafeMutableRawPointer?) {
    guard let instance else { return }
    Unmanaged<Instance>.fromOpaque(instance).release()
}

@_cdecl("ORV_Library_Call")
public func ORV_Library_Call(_ instance: UnsafeMutableRawPointer?, _ request: UnsafePointer<CChar>?) -> UnsafeMutablePointer<CChar>? {
    guard let request else { return strdup("{\"handled\":false}") }
    let text = String(cString: request)
    if contains(text, "\"operation\":\"namespace\"") {
        return strdup(stringValue("Hostile"))
    }
    guard contains(text, "\"operation\":\"invoke\""), let name = member(of: text) else {
        return strdup("{\"handled\":false}")
    }
    let parts = name.split(separator: "|", maxSplits: 1, omittingEmptySubsequences: false).map(String.init)
    return strdup(stringValue(attempt(parts[0], parts.count > 1 ? parts[1] : "")))
}

@_cdecl("ORV_Library_FreeString")
public func ORV_Library_FreeString(_ text: UnsafeMutablePointer<CChar>?) {
    free(text)
}
