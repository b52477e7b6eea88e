/*
 * Translates a flags word into a modal Qt box and the clicked button back into an answer code. The
 * low four bits pick the buttons and the next four the icon, so each is masked out separately.
 */
#include "platform/desktop/msgbox/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace corbelle::platform {

namespace {

// 0x31 & 0xF0 leaves 0x30, the warning icon; a plain 0x1 leaves 0 and falls to no icon.
QMessageBox::Icon IconOf(unsigned flags) {
  switch (flags & 0xF0) {
  case MessageBox::kIconStop:
    return QMessageBox::Critical;
  case MessageBox::kIconQuestion:
    return QMessageBox::Question;
  case MessageBox::kIconExclamation:
    return QMessageBox::Warning;
  case MessageBox::kIconInformation:
    return QMessageBox::Information;
  default:
    return QMessageBox::NoIcon;
  }
}

} // namespace

int QtMessageBox::Show(const std::string& text, const std::string& title, unsigned flags) {
  QMessageBox box(IconOf(flags), QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::NoButton, QApplication::activeWindow());
  box.setObjectName("corbelleMessageBox");
  if ((flags & 0x0F) == kYesNo) {
    QAbstractButton* yes = box.addButton(QMessageBox::Yes);
    box.addButton(QMessageBox::No);
    box.exec();
    // Compared with Yes alone, so any other way of ending the box counts as No.
    return box.clickedButton() == yes ? kAnswerYes : kAnswerNo;
  }
  QAbstractButton* ok = box.addButton(QMessageBox::Ok);
  if ((flags & 0x0F) == kOkCancel) box.addButton(QMessageBox::Cancel);
  box.exec();
  // Cancel stands for every ending but a click on OK, mirroring the Yes and No case.
  return box.clickedButton() == ok ? kAnswerOk : kAnswerCancel;
}

} // namespace corbelle::platform
