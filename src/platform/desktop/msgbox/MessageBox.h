#pragma once

#include <string>

namespace corbelle::platform {

// Modal message boxes. The flags combine a button set and an icon as the recorder has always
// passed them (0x30: exclamation mark and OK; 1: OK and Cancel, no icon).
class MessageBox {
public:
  static constexpr unsigned kOk = 0x0;
  static constexpr unsigned kOkCancel = 0x1;
  static constexpr unsigned kYesNo = 0x4;
  static constexpr unsigned kIconQuestion = 0x20;
  static constexpr unsigned kIconExclamation = 0x30;
  static constexpr unsigned kIconInformation = 0x40;
  static constexpr unsigned kIconStop = 0x10;
  static constexpr unsigned kWarning = kOk | kIconExclamation;

  // Answers as the button pressed.
  static constexpr int kAnswerOk = 1;
  static constexpr int kAnswerCancel = 2;
  static constexpr int kAnswerYes = 6;
  static constexpr int kAnswerNo = 7;

  virtual ~MessageBox() = default;
  virtual int Show(const std::string& text, const std::string& title, unsigned flags) = 0;
};

} // namespace corbelle::platform
