#pragma once
// The state the classic library objects keep for one run. The run-state record holds it as an
// opaque part; each object owns its sub-record, and the field names are those of the run-state
// table.
#include "Core/BasicGraphicsShape.hpp"
#include "Core/BasicRuntime.hpp"
#include "Core/BasicValue.hpp"
#include "Library/BasicControlRecord.hpp"
#include "Library/BasicTurtleState.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Shapes, the drawing pen and brush, pixels and the images the run loaded.
struct BasicShapesState {
    std::map<std::string, BasicGraphicsShape> graphicsShapes;
    std::vector<std::string> graphicsShapeOrder;
    std::map<std::string, std::string> legacyShapeNames;
    std::map<std::string, std::string> legacyShapeIDs;
    std::map<std::string, std::int64_t> nextLegacyShapeIndex;
    std::int64_t nextShapeID = 1;
    std::string penColor = "Black";
    std::string brushColor = "White";
    double penWidth = 1.0;
    std::map<std::string, std::filesystem::path> imagePaths;
    std::map<std::string, std::string> graphicsPixels;
    double graphicsAnimationIntervalMilliseconds = 100;
};

// Mouse cursor and desktop.
struct BasicDesktopState {
    bool mouseCursorVisible = true;
    double desktopWidth = 1440;
    double desktopHeight = 900;
};

// Buttons and text boxes, the last clicked and typed control and the focused text box.
struct BasicControlsState {
    std::map<std::string, BasicControlRecord> controls; // control id → record
    std::string lastClickedButton;
    std::string lastTypedTextBox;
    std::string focusedTextBox;
};

struct BasicTurtleRunState {
    BasicTurtleState turtle;
    std::optional<std::string> turtleShapeID;
};

struct BasicStacksState {
    std::map<std::string, std::vector<BasicValue>> stackValues;
};

struct BasicFileState {
    std::string fileLastError;
};

struct BasicLibraryState final : BasicRuntimeLibraryState,
                                 BasicShapesState,
                                 BasicDesktopState,
                                 BasicControlsState,
                                 BasicTurtleRunState,
                                 BasicStacksState,
                                 BasicFileState {
    // The library state of a run, made with its initial values on first use.
    static BasicLibraryState& of(BasicRuntime& runtime)
    {
        if (!runtime.libraryState) [[unlikely]]
            runtime.libraryState = std::make_unique<BasicLibraryState>();
        return static_cast<BasicLibraryState&>(*runtime.libraryState);
    }
    static const BasicLibraryState& of(const BasicRuntime& runtime)
    {
        if (!runtime.libraryState) [[unlikely]]
            runtime.libraryState = std::make_unique<BasicLibraryState>();
        return static_cast<const BasicLibraryState&>(*runtime.libraryState);
    }
};
