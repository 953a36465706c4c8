// A small arithmetic library speaking the bridge's JSON directly: Add, Square and Divide.
#if canImport(Glibc)
import Glibc
#endif

private final class Instance {}

private func find(_ needle: String, in haystack: [UInt8], from start: Int = 0) -> Int? {
    let pattern = Array(needle.utf8)
    guard haystack.count >= pattern.count, start <= haystack.count - pattern.count else { return nil }
    for index in start...(haystack.count - pattern.count) where Array(haystack[index..<(index + pattern.count)]) == pattern {
        return index
    }
    return nil
}

// The member name and the numbers of the arguments, in order.
private func parse(_ request: String) -> (String, [Double])? {
    let bytes = Array(request.utf8)
    guard let memberStart = find("\"member\":\"", in: bytes) else { return nil }
    let nameStart = memberStart + 10
    guard let nameEnd = bytes[nameStart...].firstIndex(of: UInt8(ascii: "\"")) else { return nil }
    let name = String(decoding: bytes[nameStart..<nameEnd], as: UTF8.self)
    var numbers: [Double] = []
    var position = 0
    while let found = find("\"number\":", in: bytes, from: position) {
        var end = found + 9
        while end < bytes.count, bytes[end] != UInt8(ascii: ","), bytes[end] != UInt8(ascii: "}") { end += 1 }
        numbers.append(Double(String(decoding: bytes[(found + 9)..<end], as: UTF8.self)) ?? 0)
        position = end
    }
    return (name, numbers)
}

private func number(_ value: Double) -> String {
    "{\"handled\":true,\"value\":{\"kind\":\"number\",\"number\":\(value)}}"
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
    if text.contains("\"operation\":\"namespace\"") {
        return strdup("{\"handled\":true,\"value\":{\"kind\":\"string\",\"string\":\"Calc\"}}")
    }
    guard text.contains("\"operation\":\"invoke\""), let (member, arguments) = parse(text) else {
        return strdup("{\"handled\":false}")
    }
    switch (member.lowercased(), arguments.count) {
    case ("add", 2): return strdup(number(arguments[0] + arguments[1]))
    case ("square", 1): return strdup(number(arguments[0] * arguments[0]))
    case ("divide", 2):
        if arguments[1] == 0 { return strdup("{\"handled\":true,\"error\":\"Divide cannot use zero as its divisor.\"}") }
        return strdup(number(arguments[0] / arguments[1]))
    default: return strdup("{\"handled\":false}")
    }
}

@_cdecl("ORV_Library_FreeString")
public func ORV_Library_FreeString(_ text: UnsafeMutablePointer<CChar>?) {
    free(text)
}
