/// A library namespace served to BASIC programs. A member or property that the provider does
/// not have answers nil (not `.null`).
public protocol BasicLibraryRuntimeProvider {
    var namespace: String { get }
    func invoke(member: String, arguments: [BasicRuntimeValue]) throws -> BasicRuntimeValue?
    func value(for name: String) -> BasicRuntimeValue?
    func setValue(_ value: BasicRuntimeValue, for name: String) throws -> Bool
}

public extension BasicLibraryRuntimeProvider {
    func value(for name: String) -> BasicRuntimeValue? { nil }
    func setValue(_ value: BasicRuntimeValue, for name: String) throws -> Bool { false }
}
