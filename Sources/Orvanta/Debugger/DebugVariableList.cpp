/*
 * Shows the snapshot's variables as a filtered list. The model keeps parallel vectors of names,
 * display names, shortened values and full values, plus a list of indices into them for the rows
 * the filter lets through. The delegate draws each row with the name at the left and the value
 * right-aligned, wrapped to at most two lines; sizeHint predicts whether a value needs two lines
 * without laying it out. The view sizes itself to its rows up to a ceiling, measures again on each
 * model reset and resize, and copies a row's full value on Copy.
 */
#include "Debugger/DebugVariableList.hpp"

#include "Foundation/BasicUnicode.hpp"
#include "Shell/OrvantaPalette.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

#include <QScrollBar>
#include <QTextLayout>
#include <cmath>

namespace {
constexpr int rowPadding = 4;
constexpr int gap = 7;
constexpr int minimumSpace = 5;
// Once the rows reach this many pixels, the view stops growing and scrolls.
constexpr int heightCeiling = 420;
QFont nameFont() { return orvantaFont(10, QFont::Medium, true); }
QFont valueFont() { return orvantaFont(10, QFont::Normal, true); }

// The value laid out in `width`, at most two lines, the second elided when more follows.
struct ValueLines {
    QStringList lines;
    int width = 0;
};

// Line feeds and carriage returns become line separators, so QTextLayout breaks there; the
// separators are removed from each piece before it is drawn. When text remains after the second
// line, that line is rebuilt from its start up to the next separator, given an ellipsis and elided
// to width. result.width is the widest piece but never more than width, so the painter can
// right-align the block.
ValueLines layoutValue(const QString& value, int width)
{
    ValueLines result;
    QString text = value;
    text.replace(u'\n', QChar::LineSeparator);
    text.replace(u'\r', QChar::LineSeparator);
    const QFont font = valueFont();
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int count = 0; count < 2; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        QString piece = text.mid(line.textStart(), line.textLength());
        // A second line that ends short of the text's size means more text would follow it.
        if (count == 1 && line.textStart() + line.textLength() < text.size())
            piece =
                metrics.elidedText(text.mid(line.textStart()).section(QChar::LineSeparator, 0, 0) + QStringLiteral("…"),
                                   Qt::ElideRight, width);
        piece.remove(QChar::LineSeparator);
        result.lines.append(piece);
        result.width = std::max(result.width, std::min(width, metrics.horizontalAdvance(piece)));
    }
    layout.endLayout();
    return result;
}
} // namespace

// Every vector is rebuilt inside a model reset, so attached views drop their rows and read them
// again. The filter is applied to the new names before the reset ends.
void DebugVariableListModel::setVariables(const BasicDebugVariables& variables)
{
    beginResetModel();
    names_.clear();
    displayNames_.clear();
    values_.clear();
    fullValues_.clear();
    names_.reserve(variables.size());
    for (const auto& [name, value] : variables) {
        names_.push_back(name);
        displayNames_.push_back(QString::fromStdString(name));
        // The displayed value is cut to the first displayedValueLength bytes of the UTF-8 value,
        // while fullValues_ keeps all of it for Copy.
        values_.push_back(QString::fromUtf8(
            value.data(), static_cast<qsizetype>(std::min<size_t>(value.size(), displayedValueLength))));
        fullValues_.push_back(value);
    }
    applyFilter();
    endResetModel();
}

void DebugVariableListModel::setFilter(const QString& filter)
{
    // An unchanged filter returns early and skips the reset, which would also make the view
    // measure its height again.
    if (filter == filter_) return;
    beginResetModel();
    filter_ = filter;
    applyFilter();
    endResetModel();
}

// shown_ holds indices into the parallel vectors, in their order, for each name the search finds.
// A model row is a position in shown_.
void DebugVariableListModel::applyFilter()
{
    shown_.clear();
    BasicUnicode::CaseInsensitiveSearch search(filter_.toStdString());
    for (size_t index = 0; index < names_.size(); ++index)
        if (search.isFoundIn(names_[index])) shown_.push_back(static_cast<int>(index));
}

QString DebugVariableListModel::fullValue(int row) const
{
    // row is a shown row, mapped through shown_ to the stored value; a row outside shown_ gives an
    // empty string.
    if (row < 0 || row >= static_cast<int>(shown_.size())) return {};
    return QString::fromStdString(fullValues_[static_cast<size_t>(shown_[static_cast<size_t>(row)])]);
}

int DebugVariableListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant DebugVariableListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(shown_.size())) return {};
    const int source = shown_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return displayNames_[static_cast<size_t>(source)];
    case Qt::AccessibleDescriptionRole:
    case valueRole: return values_[static_cast<size_t>(source)];
    // A tooltip shows at most the first 512 characters of the already shortened value.
    case Qt::ToolTipRole: return values_[static_cast<size_t>(source)].left(512);
    default: return {};
    }
}

QSize DebugVariableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString value = index.data(DebugVariableListModel::valueRole).toString();
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics valueMetrics(valueFont());
    // This is an estimate made without layout. The value gets the row width less the name's
    // advance and minimumSpace, never under 20. With a digit width of 7, a 10-character value
    // needs 70 pixels; if 60 are available it takes two lines.
    const int available = std::max(20, option.rect.width() - nameMetrics.horizontalAdvance(name) - minimumSpace);
    // The font is monospaced: the width of a value is its length in digit widths.
    const bool twoLines = value.contains(u'\n') || value.contains(u'\r') ||
        static_cast<qint64>(value.size()) * valueMetrics.horizontalAdvance(u'0') > available;
    const int lines = twoLines ? 2 : 1;
    // The extra pixel leaves room for the separator that paint draws on the row's bottom edge.
    const int height = std::max(nameMetrics.height(), lines * valueMetrics.lineSpacing()) + 2 * rowPadding + 1;
    return {option.rect.width(), height};
}

void DebugVariableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QRect rect = option.rect;
    if (option.state & QStyle::State_Selected) {
        QColor selected = OrvantaPalette::blue;
        selected.setAlphaF(0.12f);
        painter->fillRect(rect, selected);
    }
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString value = index.data(DebugVariableListModel::valueRole).toString();
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics valueMetrics(valueFont());
    // A name keeps its whole width unless it would take more than two thirds of the row.
    const int fullName = int(std::ceil(nameMetrics.boundingRect(name).width() + 1));
    // In a 300-pixel row the limit is 200, so a 250-pixel name is elided to 200. That leaves the
    // value 300 − 200 − 5 = 95 pixels.
    const int nameLimit = rect.width() * 2 / 3;
    const int nameWidth = std::min(fullName, nameLimit);
    painter->setFont(nameFont());
    painter->setPen(OrvantaPalette::primaryText);
    // The name and the value are both drawn on a baseline taken from the value font's ascent, so
    // the name lines up with the first value line.
    const int baseline = rect.top() + rowPadding + valueMetrics.ascent();
    painter->drawText(rect.left(), baseline,
                      fullName <= nameLimit ? name : nameMetrics.elidedText(name, Qt::ElideRight, nameLimit));

    const int available = std::max(20, rect.width() - nameWidth - minimumSpace);
    const ValueLines lines = layoutValue(value, available);
    painter->setFont(valueFont());
    painter->setPen(OrvantaPalette::blue);
    // The value block is right-aligned by its widest line, so short values sit against the right
    // edge.
    const int left = rect.right() + 1 - lines.width;
    for (int line = 0; line < lines.lines.size(); ++line)
        painter->drawText(left, baseline + line * valueMetrics.lineSpacing(), lines.lines[line]);

    // Every row but the last gets a 1-pixel separator at its bottom.
    if (index.row() + 1 < index.model()->rowCount()) {
        QColor line = OrvantaPalette::separator;
        line.setAlphaF(0.7f);
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), line);
    }
    painter->restore();
}

DebugVariableListView::DebugVariableListView(DebugVariableListModel* model, QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("debugVariableList"));
    setAccessibleName(QStringLiteral("Variable values"));
    setModel(model);
    setItemDelegate(new DebugVariableDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    // Each setVariables call or filter change resets the model, and the height then follows the
    // new rows.
    connect(model, &QAbstractItemModel::modelReset, this, &DebugVariableListView::fitHeight);
    fitHeight();
}

void DebugVariableListView::fitHeight()
{
    int height = 0;
    QStyleOptionViewItem option;
    // Rows are measured at the viewport's current width, which is the width the delegate wraps
    // against.
    option.rect = QRect(0, 0, viewport()->width(), 0);
    const int rows = model()->rowCount();
    // Measuring stops once the ceiling is reached, so a list of thousands of rows only measures
    // the rows that fit.
    for (int row = 0; row < rows && height < heightCeiling; ++row)
        height += itemDelegate()->sizeHint(option, model()->index(row, 0)).height();
    setFixedHeight(std::min(height, heightCeiling) + 2);
}

void DebugVariableListView::resizeEvent(QResizeEvent* event)
{
    // A new width changes which values wrap onto two lines, so the height is measured again.
    QListView::resizeEvent(event);
    fitHeight();
}

void DebugVariableListView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) && currentIndex().isValid()) {
        // The cast relies on the model set in the constructor. fullValue returns the value before
        // the displayedValueLength cut.
        const auto* variables = static_cast<const DebugVariableListModel*>(model());
        QGuiApplication::clipboard()->setText(variables->fullValue(currentIndex().row()));
        // A Copy handled here is not passed on to QListView.
        return;
    }
    QListView::keyPressEvent(event);
}
