// The overlap tests and the point query, answered under both the Shapes and the LDShapes names.
#include "Core/BasicBuiltinDispatcher.hpp"
#include "Core/BasicRuntime.hpp"
#include "Core/BasicValueArray.hpp"
#include "Library/BasicLibraryState.hpp"
#include "Library/BasicShapeHitTests.hpp"
#include "Library/BasicShapeRegistry.hpp"

namespace {

using Shape = BasicGraphicsShape;

// Both shapes, the first looked up before the second name is read.
std::pair<Shape, Shape> shapePair(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    Shape first = BasicShapeRegistry::shape(runtime, call.string(0));
    Shape second = BasicShapeRegistry::shape(runtime, call.string(1));
    return {std::move(first), std::move(second)};
}

// OverlapBox and Overlap share shapesOverlap and differ only in its last argument: false here,
// true in overlap.
BasicValue overlapBox(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const auto [a, b] = shapePair(runtime, call);
    return BasicValue::boolean(BasicShapeHitTests::shapesOverlap(a, b, false));
}

BasicValue overlap(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const auto [a, b] = shapePair(runtime, call);
    return BasicValue::boolean(BasicShapeHitTests::shapesOverlap(a, b, true));
}

BasicValue overlapCircle(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const auto [a, b] = shapePair(runtime, call);
    // OverlapCircle uses a separate test, circlesOverlap, on the same two looked-up shapes.
    return BasicValue::boolean(BasicShapeHitTests::circlesOverlap(a, b));
}

BasicValue getAllShapesAt(BasicRuntime& runtime, const BasicBuiltinCall& call)
{
    const double x = call.number(0);
    const double y = call.number(1);
    const std::vector<std::string> ids = BasicShapeHitTests::shapeIDsAt(runtime, x, y);
    // When no shape lies at the point, the member returns false rather than an empty array.
    if (ids.empty()) return BasicValue::boolean(false);
    BasicValueArray names;
    // Positions are numbered from 1 in the order shapeIDsAt returns. Each id is replaced by its
    // legacy name when legacyShapeNames holds one; for example, ids a and b with only b renamed
    // give 1 → a and 2 → b's legacy name.
    std::int64_t position = 0;
    for (const std::string& id : ids) {
        const auto legacy = BasicLibraryState::of(runtime).legacyShapeNames.find(id);
        names.setInteger(
            ++position,
            BasicValue::text(legacy != BasicLibraryState::of(runtime).legacyShapeNames.end() ? legacy->second : id));
    }
    return BasicValue::array(std::move(names));
}

} // namespace

void registerLDShapesBuiltins(BasicBuiltinTable& table)
{
    // Every handler is registered under both prefixes, so Shapes.Overlap and LDShapes.Overlap run
    // the same code.
    for (const char* prefix : {"Shapes.", "LDShapes."}) {
        const std::string namespaceName(prefix);
        table.addMember(namespaceName + "OverlapBox", overlapBox);
        table.addMember(namespaceName + "Overlap", overlap);
        table.addMember(namespaceName + "OverlapCircle", overlapCircle);
        table.addMember(namespaceName + "GetAllShapesAt", getAllShapesAt);
    }
}
