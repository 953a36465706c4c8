#include "Editor/BasicCodeEditor.hpp"
#include "Editor/BasicPlainCodeEditor.hpp"

BasicCodeEditor* makeBasicCodeEditor(BasicCodeEditorInputs inputs, QWidget* parent) {
    return new BasicPlainCodeEditor(std::move(inputs), parent);
}
