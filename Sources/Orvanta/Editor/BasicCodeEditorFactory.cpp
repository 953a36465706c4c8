/*
 * Builds the concrete editor view behind the abstract editor interface.
 */
#include "Editor/BasicCodeEditor.hpp"
#include "Editor/BasicCodeEditorView.hpp"

BasicCodeEditor* makeBasicCodeEditor(BasicCodeEditorInputs inputs, QWidget* parent)
{
    return new BasicCodeEditorView(std::move(inputs), parent);
}
