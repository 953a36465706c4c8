/*
 * Shows up to eight completion rows as push buttons in a vertical stack, placed next to the caret
 * inside the parent window. present trims the rows, rebuilds the buttons with one highlighted,
 * sizes the frame from the row count and moves it into place. A click reports the row's index
 * through onSelect.
 */
#include "Editor/BasicCompletionListView.hpp"

#include "Editor/BasicEditorStyle.hpp"

#include <QPushButton>
#include <QVBoxLayout>

BasicCompletionListView::BasicCompletionListView(QWidget* window) : QFrame(window)
{
    setObjectName(QStringLiteral("BasicCompletionList"));
    setAccessibleName(QStringLiteral("Completions"));
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(colours);
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(8, 7, 8, 7);
    stack_->setSpacing(2);
    stack_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hide();
}

QPushButton* BasicCompletionListView::rowButton(int row) const { return buttons_.value(row); }

void BasicCompletionListView::rebuildRows()
{
    // Each refresh discards all the old buttons and builds new ones, so the index captured by a
    // click handler always matches rows_.
    qDeleteAll(buttons_); // the rows never hold focus, and a click's handler is done before a refresh
    buttons_.clear();
    for (int row = 0; row < rows_.size(); ++row) {
        auto* button = new QPushButton(rows_[row], this);
        // A selectedIndex outside the rows highlights none of them.
        const bool highlighted = row == selectedIndex_;
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(BasicEditorStyle::monospacedFont(11, highlighted ? QFont::DemiBold : QFont::Normal));
        button->setMinimumWidth(minimumRowWidth);
        button->setFixedHeight(rowHeight - 2);
        button->setStyleSheet(highlighted ? QStringLiteral("QPushButton { text-align: left; padding-left: 6px; "
                                                           "color: palette(highlight); }")
                                          : QStringLiteral("QPushButton { text-align: left; padding-left: 6px; }"));
        button->setAccessibleName(rows_[row]);
        connect(button, &QPushButton::clicked, this, [this, row] {
            if (onSelect) onSelect(row);
        });
        stack_->addWidget(button);
        button->show();
        buttons_ << button;
    }
}

void BasicCompletionListView::present(const QStringList& rows, int selectedIndex, const QRect& caretRect)
{
    rows_ = rows.mid(0, maximumRows);
    selectedIndex_ = selectedIndex;
    rebuildRows();
    // Three rows give 3 × 27 + 14 = 95 pixels; no rows still give one row's height, 41.
    const int height = heightFor(int(rows_.size()));
    setFixedSize(listWidth, height);
    const QWidget* window = parentWidget();
    int y = caretRect.bottom() + 1;
    // The list goes below the caret unless it would run past the window's bottom and also fits
    // above; otherwise it stays below, even if clipped.
    if (window && y + height > window->height() && caretRect.top() - height >= 0) y = caretRect.top() - height;
    int x = caretRect.left();
    // In a 600-pixel window x is at most 290; a window narrower than the list pins it to 0.
    if (window) x = std::clamp(x, 0, std::max(0, window->width() - listWidth));
    move(x, y);
    show();
    raise();
}
