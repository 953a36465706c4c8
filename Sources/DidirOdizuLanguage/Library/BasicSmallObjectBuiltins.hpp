#pragma once
// Registration of the Program, Timer, Keyboard, Stack and PowerInformation members and of the
// built-in properties of every object but TextWindow.
class BasicBuiltinTable;

void registerProgramBuiltins(BasicBuiltinTable& table);
void registerTimerBuiltins(BasicBuiltinTable& table);
void registerKeyboardBuiltins(BasicBuiltinTable& table);
void registerStackBuiltins(BasicBuiltinTable& table);
void registerPowerInformationBuiltins(BasicBuiltinTable& table);

// GraphicsWindow, Mouse and Controls properties.
void registerGraphicsPropertyBuiltins(BasicBuiltinTable& table);
// Timer, Program, File, Desktop, OperatingSystem, Turtle and Shapes animation properties.
void registerRunPropertyBuiltins(BasicBuiltinTable& table);
// Clock and Math properties.
