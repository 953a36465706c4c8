/*
 * Keeps the window's bindings; subclasses read them back through inputs().
 */
#include "Editor/BasicCodeEditor.hpp"

BasicCodeEditor::BasicCodeEditor(BasicCodeEditorInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs))
{
}

BasicCodeEditor::~BasicCodeEditor() = default;
