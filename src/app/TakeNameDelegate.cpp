/*
 * Fills a row's editor with the name stored under kNameRole, selected whole, or with the default
 * contents where there is none.
 */
#include "app/TakeNameDelegate.h"

#include <QLineEdit>

namespace corbelle {

void TakeNameDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  const QVariant name = index.data(kNameRole);
  if (line == nullptr || !name.isValid()) {
    QStyledItemDelegate::setEditorData(editor, index);
    return;
  }
  line->setText(name.toString());
  line->selectAll();
}

} // namespace corbelle
