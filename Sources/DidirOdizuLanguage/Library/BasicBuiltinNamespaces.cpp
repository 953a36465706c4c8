// The one list of the built-in namespaces. A namespace adds its registration function here.
#include "Library/BasicBuiltinNamespaces.hpp"

#include "Core/BasicBuiltinDispatcher.hpp"
#include "Library/BasicGraphicsWindowMembers.hpp"
#include "Library/BasicSmallObjectBuiltins.hpp"

// Declared here rather than in a header; the other registration functions called below come in
// through the included headers.
void registerTextWindowBuiltins(BasicBuiltinTable& table);
void registerTextBuiltins(BasicBuiltinTable& table);
void registerMathBuiltins(BasicBuiltinTable& table);
void registerArrayBuiltins(BasicBuiltinTable& table);
void registerSoundBuiltins(BasicBuiltinTable& table);
void registerClockBuiltins(BasicBuiltinTable& table);
void registerNetworkBuiltins(BasicBuiltinTable& table);
void registerImageListBuiltins(BasicBuiltinTable& table);
void registerShapesBuiltins(BasicBuiltinTable& table);
void registerShapeAnimationBuiltins(BasicBuiltinTable& table);
void registerLDShapesBuiltins(BasicBuiltinTable& table);
void registerFileBuiltins(BasicBuiltinTable& table);
void registerMouseBuiltins(BasicBuiltinTable& table);
void registerDesktopBuiltins(BasicBuiltinTable& table);
void registerTurtleBuiltins(BasicBuiltinTable& table);
void registerControlsBuiltins(BasicBuiltinTable& table);

// Fills one shared table by calling each registration function once, in the listed order. Each
// call adds its own members or properties to the same table, so a new namespace needs only its
// declaration above and one call here.
void registerBasicBuiltinNamespaces(BasicBuiltinTable& table)
{
    registerTextWindowBuiltins(table);
    registerGraphicsWindowBuiltins(table);
    registerKeyboardBuiltins(table);
    registerProgramBuiltins(table);
    registerTimerBuiltins(table);
    registerStackBuiltins(table);
    registerPowerInformationBuiltins(table);
    registerTextBuiltins(table);
    registerMathBuiltins(table);
    registerArrayBuiltins(table);
    registerSoundBuiltins(table);
    registerClockBuiltins(table);
    registerNetworkBuiltins(table);
    registerImageListBuiltins(table);
    registerShapesBuiltins(table);
    registerShapeAnimationBuiltins(table);
    registerLDShapesBuiltins(table);
    registerFileBuiltins(table);
    registerMouseBuiltins(table);
    registerDesktopBuiltins(table);
    registerTurtleBuiltins(table);
    registerControlsBuiltins(table);
    // The two property groups come last, after every namespace's member registrations have run.
    registerGraphicsPropertyBuiltins(table);
    registerRunPropertyBuiltins(table);
}
