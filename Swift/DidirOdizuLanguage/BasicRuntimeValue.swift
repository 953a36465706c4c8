/// The value of every library call.
public enum BasicRuntimeValue: Equatable {
    case number(Double)
    case string(String)
    case boolean(Bool)
    case array([String: BasicRuntimeValue])
    case null
}
