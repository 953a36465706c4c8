#pragma once
// The card over the editor's top-right corner that names the method being called, its
// signature and the parameter under the caret. It never takes mouse clicks.
#include "EditorServices/BasicSignatureHelp.hpp"

#include <QLabel>
#include <QWidget>

class OrvantaSignatureHint : public QWidget {
    Q_OBJECT
public:
    explicit OrvantaSignatureHint(QWidget* parent = nullptr);

    void show(const BasicSignatureHelp& help);

    QString nameText() const { return name_->text(); }
    QString signatureText() const { return signature_->text(); }
    // Empty when the row is hidden.
    QString parameterText() const { return parameter_->isHidden() ? QString() : parameter_->text(); }
    QString descriptionText() const { return description_->isHidden() ? QString() : description_->text(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* name_;
    QLabel* signature_;
    QLabel* parameter_;
    QLabel* description_;
};
