import CDidirOdizuOSSDK

/// The one error of every capability request, exactly as the SDK in the host made it.
public struct ORVOSCapabilityError: Error, Equatable, CustomStringConvertible {
    public enum Case: Int32 {
        case notDeclared = 0
        case unsupportedOperation = 1
        case denied = 2
        case hostFailure = 3
        case remoteFailure = 4
        case noActiveHostContext = 5
    }

    public let errorCase: Case
    /// The code's text value, such as "user-cancelled".
    public let code: String
    public let capability: String
    public let operation: String
    public let message: String
    public let description: String
    public let recoverySuggestion: String
    public let isRetryable: Bool

    public var errorDescription: String? { description }

    static func hostFailure(_ message: String) -> ORVOSCapabilityError {
        ORVOSCapabilityError(errorCase: .hostFailure, code: "host-failure", capability: "", operation: "",
                             message: message, description: message,
                             recoverySuggestion: "Inspect the Orvanta and Brisola diagnostics before retrying.",
                             isRetryable: true)
    }
}

/// Capability requests made from a provider while Brisola runs one of its calls.
public enum ORVOSSDK {
    /// The catalogue's version, which is also the SDK's.
    public static let version = "1.0.0"

    static let missingInterface = "The Orvanta OS SDK interface orv_ossdk_api_v1 (ABI 1) is not loaded in this process."

    /// Sends one request (payloads and replies are the JSON records of the capability contract;
    /// an operation without arguments sends no bytes) and returns the reply bytes.
    public static func request(capability: String, operation: String, payload: [UInt8] = []) throws -> [UInt8] {
        guard let api = orv_ossdk_resolve_v1() else { throw ORVOSCapabilityError.hostFailure(missingInterface) }
        var capabilityText = capability
        var operationText = operation
        let payloadBytes = payload
        var reply: UnsafeMutablePointer<UInt8>? = nil
        var replyLength = 0
        var error = orv_ossdk_error()
        let status = capabilityText.withUTF8 { capabilityBuffer in
            operationText.withUTF8 { operationBuffer in
                payloadBytes.withUnsafeBufferPointer { payloadBuffer in
                    capabilityBuffer.withMemoryRebound(to: CChar.self) { capabilityChars in
                        operationBuffer.withMemoryRebound(to: CChar.self) { operationChars in
                            api.pointee.request(capabilityChars.baseAddress, capabilityChars.count,
                                                operationChars.baseAddress, operationChars.count,
                                                payloadBuffer.baseAddress, payloadBuffer.count,
                                                &reply, &replyLength, &error)
                        }
                    }
                }
            }
        }
        if status != 0 {
            defer { api.pointee.free_error(&error) }
            throw ORVOSCapabilityError(
                errorCase: ORVOSCapabilityError.Case(rawValue: error.error_case) ?? .hostFailure,
                code: text(error.code), capability: text(error.capability), operation: text(error.operation),
                message: text(error.message), description: text(error.description),
                recoverySuggestion: text(error.recovery_suggestion), isRetryable: error.is_retryable != 0)
        }
        defer { api.pointee.free_bytes(reply) }
        guard let reply, replyLength > 0 else { return [] }
        return Array(UnsafeBufferPointer(start: reply, count: replyLength))
    }

    /// The capabilities the running call's library declared, or nil outside a call. The texts
    /// come as a JSON array of strings.
    public static var activeDeclaredCapabilitiesJSON: String? {
        guard let api = orv_ossdk_resolve_v1(), let json = api.pointee.active_declared_capabilities() else { return nil }
        defer { api.pointee.free_string(json) }
        return String(cString: json)
    }

    /// The host diagnostics record as JSON, or nil without the SDK in the process.
    public static func hostSnapshotJSON() -> String? {
        guard let api = orv_ossdk_resolve_v1(), let json = api.pointee.host_snapshot_json() else { return nil }
        defer { api.pointee.free_string(json) }
        return String(cString: json)
    }

    private static func text(_ pointer: UnsafeMutablePointer<CChar>?) -> String {
        pointer.map { String(cString: $0) } ?? ""
    }
}
