#pragma once
// The classic library as one registration of the built-in member table.
class BasicBuiltinTable;

// Calls every namespace's registration function (BasicBuiltinNamespaces.cpp).
void registerBasicBuiltinNamespaces(BasicBuiltinTable& table);
