#include "Workshop/LibraryWorkshopRebuiltPage.hpp"

#include "Workshop/LibraryBuilderWorkspace.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

LibraryWorkshopRebuiltPage::LibraryWorkshopRebuiltPage(LibraryBuilderWorkspace& workspace, int maximumWidth,
                                                       QWidget* parent)
    : QWidget(parent), workspace_(workspace), maximumWidth_(maximumWidth)
{
    // The content takes the width up to its maximum; what is left stays empty at the trailing end.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(0);
    connect(&workspace_, &LibraryBuilderWorkspace::changed, this, [this] {
        stale_ = true;
        if (isVisible()) rebuild();
    });
}

void LibraryWorkshopRebuiltPage::rebuild()
{
    stale_ = false;
    // The old content may hold the button whose click changed the state: it goes once that
    // click has returned.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("pageContent"));
    content_->setMaximumWidth(maximumWidth_);
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(28, 24, 28, 28);
    column->setSpacing(18);
    build(content_, column);
    column->addStretch(1);
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, content_, 1);
    content_->show();
}

void LibraryWorkshopRebuiltPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (stale_) rebuild();
}
