#pragma once
// The VARIABLE VALUES list: the snapshot's variables in code-point order of their names, those
// whose name contains the filter (letter case ignored under the user's locale), each value on
// at most two lines. A model and a view, so thousands of variables filter smoothly.
#include "Core/BasicDebugSnapshot.hpp"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <vector>

class DebugVariableListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int valueRole = Qt::UserRole + 1;
    // Values longer than this are cut for display; two lines never show more.
    static constexpr qsizetype displayedValueLength = 4096;

    using QAbstractListModel::QAbstractListModel;

    void setVariables(const BasicDebugVariables& variables);
    void setFilter(const QString& filter);
    int totalCount() const { return static_cast<int>(names_.size()); }
    // The whole value of a shown row, however long.
    QString fullValue(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void applyFilter();

    // In the map's order, which is the byte order of UTF-8: code-point order.
    std::vector<std::string> names_;
    std::vector<QString> displayNames_;
    std::vector<QString> values_;
    std::vector<std::string> fullValues_;
    std::vector<int> shown_;
    QString filter_;
};

class DebugVariableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class DebugVariableListView : public QListView {
    Q_OBJECT
public:
    explicit DebugVariableListView(DebugVariableListModel* model, QWidget* parent = nullptr);
    // As tall as its rows, up to a ceiling beyond which it scrolls itself.
    void fitHeight();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Values are selectable: Copy puts the selected row's whole value on the clipboard.
    void keyPressEvent(QKeyEvent* event) override;
};
