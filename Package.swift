// swift-tools-version:5.9
// The Swift face of the language that native libraries (.swlib packages) build against: the
// provider protocol and BasicRuntimeValue.
import PackageDescription

let package = Package(
    name: "Orvanta",
    products: [.library(name: "DidirOdizuLanguage", targets: ["DidirOdizuLanguage"])],
    targets: [.target(name: "DidirOdizuLanguage", path: "Swift/DidirOdizuLanguage")]
)
