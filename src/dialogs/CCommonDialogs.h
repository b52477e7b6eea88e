#pragma once

#include "common/Color.h"
#include "platform/desktop/chooser/Chooser.h"
#include "platform/desktop/filedialog/FileDialog.h"
#include "platform/desktop/msgbox/MessageBox.h"
#include "platform/system/file/FileSystem.h"

#include <cstdint>
#include <memory>
#include <string>

class QWidget;

namespace corbelle {

// The program's one wrapper round the common dialogs: text properties in, one call per dialog,
// text properties out. Only the save dialog is used by the recorder.
class CCommonDialogs {
public:
  // The longest full file name the save dialog hands back.
  static constexpr std::size_t kMaxFileName = 255;

  // The dialogs, the boxes and the file system are the platform's; the default folder is where
  // the save dialog opens when no other folder is known or the one set is gone.
  CCommonDialogs(std::shared_ptr<platform::FileDialog> fileDialog,
                 std::shared_ptr<platform::Chooser> chooser,
                 std::shared_ptr<platform::MessageBox> messageBox,
                 std::shared_ptr<platform::FileSystem> files, std::string defaultFolder);

  void Init(QWidget* owner) { owner_ = owner; }

  std::string Filter() const { return filter_; }
  void SetFilter(const std::string& value) { filter_ = value; }
  // The filter selected when the save dialog opens, and after it the one the user left selected;
  // 0 is the first.
  std::size_t FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(std::size_t value) { filterIndex_ = value; }
  std::string FileName() const { return CutAtNul(fileName_); }
  void SetFileName(const std::string& value) { fileName_ = value; }
  std::string FileTitle() const { return CutAtNul(fileTitle_); }
  void SetFileTitle(const std::string& value) { fileTitle_ = value; }
  std::string Path() const { return CutAtNul(path_); }
  void SetPath(const std::string& value) { path_ = value; }
  std::string Title() const { return CutAtNul(title_); }
  void SetTitle(const std::string& value) { title_ = value; }
  std::string DefExt() const { return defExt_; }
  void SetDefExt(const std::string& value) { defExt_ = value; }
  Color GetColor() const { return color_; }
  void SetColor(Color value) { color_ = value; }
  std::string FontName() const { return fontName_; }
  void SetFontName(const std::string& value) { fontName_ = value; }
  std::int16_t FontSize() const { return fontSize_; }
  void SetFontSize(std::int16_t value) { fontSize_ = value; }
  std::int16_t FontBold() const { return fontBold_; }
  void SetFontBold(std::int16_t value) { fontBold_ = value; }
  std::int16_t FontItalic() const { return fontItalic_; }
  void SetFontItalic(std::int16_t value) { fontItalic_ = value; }
  std::int16_t FontUnderline() const { return fontUnderline_; }
  void SetFontUnderline(std::int16_t value) { fontUnderline_ = value; }

  // True when the user confirmed a file name; FileName, FileTitle and Path then describe it.
  bool ShowSave();

  // Asks before an existing file is replaced; true when it may be (or does not exist).
  bool ConfirmReplace(const std::string& fileName) const;

  // The dialogs nothing in the recorder calls.
  bool ShowOpen();
  bool ShowFolder();
  bool ShowColor();
  bool ShowFont();
  bool ShowPrinter() { return false; }           // the recorder prints nothing
  bool ShowPrinterProperties() { return false; } // likewise

private:
  static std::string CutAtNul(const std::string& text);
  void PrepareStartingFolder();
  platform::FileDialog::Request BuildSaveRequest() const;
  platform::FileDialog::Request BuildRequest() const;
  void TakeAnswer(const platform::FileDialog::Answer& answer);
  bool RefuseLongName(const std::string& fileName) const;
  bool RefuseFolder(const std::string& fileName) const;

  std::shared_ptr<platform::FileDialog> fileDialog_;
  std::shared_ptr<platform::Chooser> chooser_;
  std::shared_ptr<platform::MessageBox> messageBox_;
  std::shared_ptr<platform::FileSystem> files_;
  std::string defaultFolder_;
  QWidget* owner_ = nullptr;

  std::string filter_, fileName_, fileTitle_, path_, title_, defExt_, fontName_;
  std::size_t filterIndex_ = 0;
  Color color_ = 0;
  std::int16_t fontSize_ = 0, fontBold_ = 0, fontItalic_ = 0, fontUnderline_ = 0;
};

} // namespace corbelle
