#pragma once
// Completion dictionaries, the standard catalogue and completion queries.
#include "EditorServices/BasicCompletionQuery.hpp"
#include "EditorServices/BasicLibraryEntry.hpp"
#include "EditorServices/BasicLibraryExecutionStatus.hpp"
#include "EditorServices/BasicLibraryManifest.hpp"
#include "EditorServices/BasicStandardCompletionCatalogue.hpp"
