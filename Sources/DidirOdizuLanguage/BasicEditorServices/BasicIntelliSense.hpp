#pragma once
// Completion dictionaries, the standard catalogue and completion queries.
#include "BasicEditorServices/BasicCompletionQuery.hpp"
#include "BasicEditorServices/BasicLibraryEntry.hpp"
#include "BasicEditorServices/BasicLibraryExecutionStatus.hpp"
#include "BasicEditorServices/BasicLibraryManifest.hpp"
#include "BasicEditorServices/BasicStandardCompletionCatalogue.hpp"
