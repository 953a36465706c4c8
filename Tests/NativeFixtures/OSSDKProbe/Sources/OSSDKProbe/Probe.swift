import DidirOdizuOSSDK
#if canImport(Glibc)
import Glibc
#endif

/// Asks for "system.info"/"read" and hands back "0|<reply>" or "1|<code>|<description>".
@_cdecl("orv_probe_system_info")
public func orv_probe_system_info() -> UnsafeMutablePointer<CChar>? {
    do {
        let reply = try ORVOSSDK.request(capability: "system.info", operation: "read")
        return strdup("0|" + String(decoding: reply, as: UTF8.self))
    } catch let error as ORVOSCapabilityError {
        return strdup("1|\(error.code)|\(error.description)")
    } catch {
        return strdup("2|unexpected")
    }
}

@_cdecl("orv_probe_declared")
public func orv_probe_declared() -> UnsafeMutablePointer<CChar>? {
    strdup(ORVOSSDK.activeDeclaredCapabilitiesJSON ?? "none")
}

@_cdecl("orv_probe_free")
public func orv_probe_free(_ text: UnsafeMutablePointer<CChar>?) {
    free(text)
}
