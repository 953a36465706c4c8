#include "Workshop/WorkshopDictionarySheets.hpp"

#include "LibraryDictionaryWorkspace/LibraryDictionaryWorkspace.hpp"
#include "Workshop/LibraryBuilderWorkspace.hpp"
#include "Workshop/NativeLibraryManagerView.hpp"

#include <QDialog>

void WorkshopDictionarySheets::install(LibraryBuilderWorkspace& workshop)
{
    // The inputs are read when the sheet is made, so that inputs set later still reach it.
    workshop.makeDictionaryTools = [](LibraryBuilderWorkspace& owner) {
        return LibraryDictionaryWorkspace::makeSheet(&owner, [&owner](const BasicLibraryManifest& manifest) {
            return owner.inputs().onSaved ? owner.inputs().onSaved(manifest) : QString();
        });
    };
    workshop.makeNativeLibraryManager = [](LibraryBuilderWorkspace& owner) {
        return NativeLibraryManagerView::makeSheet(&owner, [&owner] {
            if (owner.inputs().onCatalogChanged) owner.inputs().onCatalogChanged();
        });
    };
}
