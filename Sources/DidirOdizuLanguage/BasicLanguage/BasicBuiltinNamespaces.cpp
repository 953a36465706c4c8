// The one list of the built-in namespaces. A namespace adds its registration function here.
#include "BasicLanguage/BasicBuiltinDispatcher.hpp"
#include "BasicLanguage/BasicGraphicsWindowMembers.hpp"
#include "BasicLanguage/BasicSmallObjectBuiltins.hpp"

// These registration functions are defined in other source files and are declared here rather than
// in a header.
void registerTextWindowBuiltins(BasicBuiltinTable& table);
void registerTextBuiltins(BasicBuiltinTable& table);
void registerMathBuiltins(BasicBuiltinTable& table);
void registerArrayBuiltins(BasicBuiltinTable& table);
void registerSoundBuiltins(BasicBuiltinTable& table);
void registerClockBuiltins(BasicBuiltinTable& table);

// Every registration runs against the same table, one after another. The Clock members are added
// twice, as call forms by registerClockBuiltins and as properties by
// registerClockPropertyBuiltins, so both Clock.Hour() and Clock.Hour resolve.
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
    registerGraphicsPropertyBuiltins(table);
    registerRunPropertyBuiltins(table);
    registerClockPropertyBuiltins(table);
}
