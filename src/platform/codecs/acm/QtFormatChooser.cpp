/*
 * Offers the formats the conversion manager lists for the record's enumFormat in a modal dialog,
 * then writes the pick back into the same record as serialized format bytes and two texts. Choose
 * runs the steps in order, and each way of ending without a pick returns kCancelled before the
 * record is written to. Inside the dialog, the tag list filters the attributes list, and shown_
 * ties the visible rows to the full list of choices.
 */
#include "platform/codecs/acm/QtFormatChooser.h"

#include "platform/desktop/controls/OwnerWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace corbelle::platform {

namespace {

// Cuts the text at N - 1 bytes, so the zero fill always leaves a terminator: with N = 8, a text of
// 10 bytes keeps its first 7.
template <std::size_t N> void CopyText(const std::string& text, std::array<char, N>& field) {
  field.fill('\0');
  std::memcpy(field.data(), text.data(), std::min(text.size(), N - 1));
}

// The dialog's widgets and the choices behind the attributes list.
class ChooserDialog {
public:
  ChooserDialog(const std::vector<AcmFormatChoice>& choices, const std::string& title,
                QWidget* owner)
      : choices_(choices), dialog_(owner) {
    dialog_.setWindowTitle(QString::fromStdString(title));
    dialog_.setModal(true);
    tags_ = new QComboBox(&dialog_);
    tags_->setObjectName(QtFormatChooser::kFormatTagList);
    formats_ = new QListWidget(&dialog_);
    formats_->setObjectName(QtFormatChooser::kFormatList);
    formats_->setMinimumWidth(320);
    // Several choices may share a tag; each tag is added once, in the order of its first
    // appearance.
    for (const auto& c : choices_)
      if (tags_->findText(QString::fromStdString(c.formatTag)) < 0)
        tags_->addItem(QString::fromStdString(c.formatTag));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog_);
    auto* form = new QFormLayout;
    form->addRow("Format:", tags_);
    form->addRow("Attributes:", formats_);
    auto* layout = new QVBoxLayout(&dialog_);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Connected only after the tags are in, since adding the first one changes the current index;
    // the call of FillFormats below makes the first fill.
    QObject::connect(tags_, &QComboBox::currentIndexChanged, &dialog_, [this] { FillFormats(); });
    QObject::connect(formats_, &QListWidget::itemDoubleClicked, &dialog_, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog_, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog_, &QDialog::reject);
    FillFormats();
  }

  // The chosen format, or nothing on cancel.
  const AcmFormatChoice* Run() {
    if (dialog_.exec() != QDialog::Accepted) return nullptr;
    const int row = formats_->currentRow();
    // The current row is -1 when the list has none, so an OK without a selection counts as a
    // cancel.
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return nullptr;
    // Points into the caller's vector, so the result stays good after the dialog is gone, as long
    // as that vector lives.
    return &choices_[shown_[static_cast<std::size_t>(row)]];
  }

private:
  // Rebuilds the list and shown_ together, so that row r is always choices_[shown_[r]]. With the
  // tags A, B, A and A chosen, shown_ is {0, 2} and row 1 leads to choice 2.
  void FillFormats() {
    formats_->clear();
    shown_.clear();
    const std::string tag = tags_->currentText().toStdString();
    for (std::size_t i = 0; i < choices_.size(); ++i) {
      if (choices_[i].formatTag != tag) continue;
      formats_->addItem(QString::fromStdString(choices_[i].format));
      shown_.push_back(i);
    }
    // The first row is selected at once, so OK works without a click in the list.
    formats_->setCurrentRow(shown_.empty() ? -1 : 0);
  }

  const std::vector<AcmFormatChoice>& choices_;
  // Parent of the widgets below, which it deletes; the raw pointers own nothing.
  QDialog dialog_;
  QComboBox* tags_ = nullptr;
  QListWidget* formats_ = nullptr;
  std::vector<std::size_t> shown_;
};

} // namespace

int QtFormatChooser::Choose(FormatChooseRecord& record) {
  const auto choices = acm_->Conversions(record.enumFormat);
  if (choices.empty()) return kCancelled;
  ChooserDialog dialog(choices, record.title, OwnerWindow(record.owner));
  const AcmFormatChoice* chosen = dialog.Run();
  if (chosen == nullptr) return kCancelled;
  const auto bytes = chosen->record.Serialize();
  // A format too long for the caller's buffer is given up whole rather than cut.
  if (bytes.size() > record.buffer.size()) return kCancelled;
  std::copy(bytes.begin(), bytes.end(), record.buffer.begin());
  CopyText(chosen->formatTag, record.formatTag);
  CopyText(chosen->format, record.format);
  return kChosen;
}

} // namespace corbelle::platform
