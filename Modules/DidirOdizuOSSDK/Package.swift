// swift-tools-version:5.9
// The OS SDK for native libraries written in Swift. It has no link-time tie to Orvanta: at run
// time it finds the SDK that the host process loaded through the C symbol orv_ossdk_api_v1.
import PackageDescription

let package = Package(
    name: "DidirOdizuOSSDK",
    products: [.library(name: "DidirOdizuOSSDK", targets: ["DidirOdizuOSSDK"])],
    targets: [
        .target(name: "CDidirOdizuOSSDK"),
        .target(name: "DidirOdizuOSSDK", dependencies: ["CDidirOdizuOSSDK"]),
    ]
)
