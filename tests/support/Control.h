#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace corbelle::test {

// The child of root of type W named name (any name when none is given). A missing one throws, so
// the test ends at once with "no control <name>" rather than going on with a null pointer.
template <typename W = QWidget> W* Control(const QObject& root, const QString& name = QString()) {
  if (auto* control = root.findChild<W*>(name)) return control;
  const QString what = name.isNull() ? QString(W::staticMetaObject.className()) : name;
  throw std::runtime_error("no control " + what.toStdString());
}

} // namespace corbelle::test
