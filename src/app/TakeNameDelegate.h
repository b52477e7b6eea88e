#pragma once

#include <QStyledItemDelegate>

namespace corbelle {

// Edits a take's row by its name alone: the row shows more (its parts, why it cannot be read),
// the editor starts with the name the item keeps in kNameRole.
class TakeNameDelegate final : public QStyledItemDelegate {
public:
  static constexpr int kNameRole = Qt::UserRole + 1;

  using QStyledItemDelegate::QStyledItemDelegate;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
};

} // namespace corbelle
