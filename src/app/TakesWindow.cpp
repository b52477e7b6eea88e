/*
 * Shows the recordings folder as a list of takes to play, seek in, rename, delete or open. Refresh
 * has list_ read the folder and Fill turns its takes into rows; a row's index is the index into
 * list_.Takes(), so the two must stay in step. Choosing a row runs Choose, which loads the take
 * into player_ and sets the waveform, slider and buttons from it. While the window is open, tick_
 * carries the player's position to the widgets and follow_ repeats Refresh. The flag filling_
 * keeps the signals of Fill's own changes out of Choose and Rename.
 */
#include "app/TakesWindow.h"

#include "app/TakeNameDelegate.h"
#include "app/WaveformView.h"
#include "app/WindowPlace.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>
#include <sstream>

namespace corbelle {

namespace {

constexpr char kTitle[] = "Takes";
constexpr char kPlaceKey[] = "TakesWindow/Place";
constexpr int kTickMs = 50;
constexpr int kFollowMs = 1000;
// The order matches the header labels in Build, whose resize loop also counts on kDate to kSize
// being consecutive.
enum Column { kName, kDate, kLength, kType, kSize };

// Fractions of a second are cut off, not rounded: 83.9 gives 1:23 and 3725 gives 1:02:05. Hours
// appear from 3600 seconds on.
QString Clock(double seconds) {
  const auto whole = static_cast<long long>(seconds);
  char text[32];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text,
                    const QString& accessible) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setAccessibleName(accessible);
  return button;
}

} // namespace

// list_ and player_ are built from services_, so services_ must be declared ahead of them in the
// class. Build runs before Restore because the starting size is taken from the layout's size hint.
TakesWindow::TakesWindow(TakesServices services, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(std::move(services)),
      list_(services_.folder, services_.decoder, services_.trash),
      player_(services_.playback, services_.decoder) {
  setObjectName("TakesWindow");
  setWindowTitle(kTitle);
  // Closing merely hides the window, so the same object can be shown again and showEvent brings it
  // up to date.
  setAttribute(Qt::WA_DeleteOnClose, false);
  Build();
  Restore();
}

TakesWindow::~TakesWindow() {
  player_.Stop();
  // The list's editor and items go in QWidget's destructor, after this one, and emit signals
  // that would reach this window's part already gone.
  disconnect(takes_, nullptr, this, nullptr);
}

void TakesWindow::Build() {
  takes_ = new QTreeWidget(this);
  takes_->setObjectName("takesList");
  takes_->setAccessibleName("Takes");
  takes_->setRootIsDecorated(false);
  takes_->setUniformRowHeights(true);
  takes_->setHeaderLabels({"Name", "Date", "Length", "Type", "Size"});
  takes_->header()->setSectionResizeMode(kName, QHeaderView::Stretch);
  // A tree view stretches its last column by default, which would take spare width away from the
  // name.
  takes_->header()->setStretchLastSection(false);
  for (int c = kDate; c <= kSize; ++c)
    takes_->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  // Editing starts from the edit key or from StartRename, which leaves a double click free to
  // activate the row and play it.
  takes_->setEditTriggers(QAbstractItemView::EditKeyPressed);
  takes_->setItemDelegateForColumn(kName, new TakeNameDelegate(takes_));
  connect(takes_, &QTreeWidget::currentItemChanged, this, [this] { Choose(); });
  // This signal comes for any change to an item, including the texts Fill sets, hence the check of
  // filling_ in Rename.
  connect(takes_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { Rename(item); });
  connect(takes_, &QTreeWidget::itemActivated, this, [this] { PlayOrPause(); });

  waveform_ = new WaveformView(this);
  waveform_->setObjectName("waveform");
  waveform_->setAccessibleName("Waveform: click to go to a place");
  waveform_->OnSeek([this](std::int64_t frame) { Seek(frame); });

  play_ = Button(this, "cmdPlay", "&Play", "Play or pause");
  stop_ = Button(this, "cmdStop", "S&top", "Stop");
  position_ = new QSlider(Qt::Horizontal, this);
  position_->setObjectName("sldPosition");
  position_->setAccessibleName("Position");
  time_ = new QLabel("0:00 / 0:00", this);
  time_->setObjectName("lblTime");
  time_->setAccessibleName("Time");
  connect(play_, &QPushButton::clicked, this, [this] { PlayOrPause(); });
  connect(stop_, &QPushButton::clicked, this, [this] { StopPlaying(); });
  // A drag seeks once, on release. The slider counts milliseconds, so 1500 at 44100 frames a
  // second is frame 66150. The cast comes before the multiplication because one minute, 60000 *
  // 44100, already exceeds 32 bits.
  connect(position_, &QSlider::sliderReleased, this, [this] {
    Seek(static_cast<std::int64_t>(position_->value()) * player_.Loaded().rate / 1000);
  });
  // Covers the keys, the wheel and clicks in the groove; drags are left to sliderReleased. Qt
  // emits this signal before the slider's value has changed, so the seek waits for the next turn
  // of the event loop to read the new one.
  connect(position_, &QSlider::actionTriggered, this, [this](int action) {
    if (action != QAbstractSlider::SliderMove)
      QTimer::singleShot(0, this, [this] {
        Seek(static_cast<std::int64_t>(position_->value()) * player_.Loaded().rate / 1000);
      });
  });

  rename_ = Button(this, "cmdRename", "&Rename", "Rename the take");
  delete_ = Button(this, "cmdDelete", "&Delete", "Move the take to the trash");
  auto* folder = Button(this, "cmdOpenFolder", "Open &folder", "Open the recordings folder");
  auto* openWith =
      Button(this, "cmdOpenWith", "Open &with...", "Open with the desktop's application");
  connect(rename_, &QPushButton::clicked, this, [this] { StartRename(); });
  connect(delete_, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  connect(folder, &QPushButton::clicked, this, [this] {
    if (!services_.shell->OpenFolder(folder_)) Warn("Couldn't open the recordings folder!");
  });
  connect(openWith, &QPushButton::clicked, this, [this] { OpenWith(); });
  status_ = new QLabel(this);
  status_->setObjectName("lblStatus");
  status_->setAccessibleName("Status");
  status_->setWordWrap(true);

  // The window's keys, whichever control has the focus.
  const auto key = [this](const char* name, const QKeySequence& sequence, auto slot) {
    auto* action = new QAction(this);
    action->setObjectName(name);
    action->setShortcut(sequence);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, slot);
    addAction(action);
  };
  key("actPlay", Qt::Key_Space, [this] { PlayOrPause(); });
  key("actRename", Qt::Key_F2, [this] { StartRename(); });
  key("actDelete", Qt::Key_Delete, [this] { DeleteSelected(); });
  key("actClose", Qt::Key_Escape, [this] { close(); });

  auto* transport = new QHBoxLayout;
  transport->addWidget(play_);
  transport->addWidget(stop_);
  transport->addWidget(position_, 1);
  transport->addWidget(time_);
  auto* actions = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{rename_, delete_, folder, openWith})
    actions->addWidget(w);
  actions->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(takes_, 3);
  layout->addWidget(waveform_, 2);
  layout->addLayout(transport);
  layout->addWidget(status_);
  layout->addLayout(actions);
  setTabOrder(takes_, waveform_);

  // Both timers are only set up here: showEvent starts them and closeEvent stops them, so a closed
  // window does no polling.
  tick_ = new QTimer(this);
  tick_->setInterval(kTickMs);
  connect(tick_, &QTimer::timeout, this, [this] { Tick(); });
  follow_ = new QTimer(this);
  follow_->setInterval(kFollowMs);
  connect(follow_, &QTimer::timeout, this, [this] { Refresh(); });
}

void TakesWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The rows must be up to date before the first of them is selected.
  Refresh();
  SelectNewest();
  tick_->start();
  follow_->start();
}

void TakesWindow::closeEvent(QCloseEvent* event) {
  player_.Stop();
  tick_->stop();
  follow_->stop();
  Keep();
  QWidget::closeEvent(event);
}

void TakesWindow::Refresh() {
  // recordingsFolder has to be set, as calling an empty std::function throws; recordingFile may be
  // left empty and then counts as no recording.
  folder_ = services_.recordingsFolder();
  const std::string recording = services_.recordingFile ? services_.recordingFile() : "";
  // This runs each second, so the rows are left alone unless list_ reports a change: rebuilding
  // them would close an editor open on a row.
  if (list_.Refresh(folder_, recording) || takes_->topLevelItemCount() == 0) Fill();
}

void TakesWindow::Fill() {
  const Take* selected = Selected();
  const std::string keep = selected != nullptr ? selected->parts.front() : "";
  // Clearing the tree, setting texts and flags and picking the current item all emit signals.
  // Without the flag they would load takes into the player halfway through, or be taken for a
  // rename by the user.
  filling_ = true;
  takes_->clear();
  const QLocale locale;
  for (const Take& take : list_.Takes()) {
    auto* item = new QTreeWidgetItem(takes_);
    // The reason a take cannot be read goes beside its name, where the row has room for it.
    const QString name = QString::fromStdString(take.name);
    QString shown = name;
    if (take.parts.size() > 1) shown += QString(" (%1 parts)").arg(take.parts.size());
    if (!take.unreadable.empty())
      shown += QString(" \u2014 ") + QString::fromStdString(take.unreadable);
    item->setText(kName, shown);
    // The shown text may carry a part count and a reason, so the bare name is stored separately
    // for TakeNameDelegate to start the editor with.
    item->setData(kName, TakeNameDelegate::kNameRole, name);
    item->setData(kName, Qt::UserRole, QString::fromStdString(take.parts.front()));
    item->setText(kDate,
                  locale.toString(QDateTime::fromSecsSinceEpoch(take.date), QLocale::ShortFormat));
    // A take being recorded is labelled as such even if it also can't be read.
    item->setText(kLength, take.recording             ? QString("recording")
                           : !take.unreadable.empty() ? QString("cannot read")
                                                      : Clock(take.Seconds()));
    item->setText(kType, QString::fromStdString(take.type));
    item->setText(kSize, locale.formattedDataSize(take.bytes));
    item->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
    if (!take.unreadable.empty()) item->setToolTip(kName, QString::fromStdString(take.unreadable));
    // Tree items are not editable by default, so a take being recorded gets no editor by the edit
    // key either.
    if (!take.recording) item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (take.parts.front() == keep) takes_->setCurrentItem(item);
  }
  filling_ = false;
  // Choose did nothing while filling_ was set, so it is called now if the current row isn't the
  // kept take; with no row at all it empties the player and disables the controls.
  if (Selected() == nullptr || Selected()->parts.front() != keep) Choose();
}

void TakesWindow::SelectNewest() {
  // Row 0 counts as the newest, which relies on list_ handing out its takes in that order.
  if (takes_->topLevelItemCount() > 0) takes_->setCurrentItem(takes_->topLevelItem(0));
}

// The result points into list_ and is good until the list next changes, so a method that changes
// the list copies the take first. Null means no current row, or a row beyond the end of the list.
const Take* TakesWindow::Selected() const {
  const QTreeWidgetItem* item = takes_->currentItem();
  if (item == nullptr) return nullptr;
  const int row = takes_->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
  return row >= 0 && row < static_cast<int>(list_.Takes().size()) ? &list_.Takes()[row] : nullptr;
}

std::shared_ptr<const WaveformPeaks> TakesWindow::PeaksOf(const Take& take) {
  // Peaks are kept by the path of the first part, so choosing a take again reuses them. For a new
  // path operator[] makes an empty entry, and the reference lets the fresh peaks be stored
  // straight into it.
  auto& peaks = peaks_[take.parts.front()];
  if (peaks == nullptr)
    peaks = std::make_shared<WaveformPeaks>(services_.decoder, take, WaveformPeaks::kWindowColumns);
  return peaks;
}

void TakesWindow::Choose() {
  if (filling_) return;
  const Take* take = Selected();
  // A take already loaded with the same parts and length is left as it is, so choosing it again
  // doesn't interrupt playing. A changed length counts as a different take and is loaded anew.
  if (take != nullptr && take->parts == player_.Loaded().parts &&
      take->frames == player_.Loaded().frames)
    return;
  // An empty Take unloads the player, so the rest of the method and ShowPosition need no case of
  // their own for it.
  player_.Load(take != nullptr ? *take : Take{});
  std::vector<LabelFile::Label> labels;
  // Labels are optional: without a label file, or if its text can't be read, the waveform is shown
  // with none.
  if (take != nullptr && !take->labels.empty())
    if (const auto text = services_.folder->ReadText(take->labels))
      labels = LabelFile::Parse(*text);
  const bool playable =
      take != nullptr && !take->recording && take->unreadable.empty() && take->frames > 0;
  waveform_->Show(playable ? PeaksOf(*take) : nullptr, playable ? take->frames : 0,
                  take != nullptr ? take->rate : 0, std::move(labels));
  position_->setRange(0, playable ? static_cast<int>(take->Seconds() * 1000) : 0);
  status_->setText(take == nullptr             ? QString()
                   : take->recording           ? QString("Being recorded.")
                   : !take->unreadable.empty() ? QString("Cannot read this take: ") +
                                                     QString::fromStdString(take->unreadable)
                                               : QString());
  for (QWidget* w : std::initializer_list<QWidget*>{play_, stop_, position_})
    w->setEnabled(playable);
  // Renaming and deleting need less than playing: a take that can't be read or has no frames may
  // still be renamed or moved to the trash.
  rename_->setEnabled(take != nullptr && !take->recording);
  delete_->setEnabled(take != nullptr && !take->recording);
  // Comes after Load, because ShowPosition takes the rate and the length from the loaded take.
  ShowPosition(0);
}

void TakesWindow::PlayOrPause() {
  if (player_.CurrentState() == TakePlayer::State::Playing) {
    player_.Pause();
  } else {
    std::string reason;
    if (!player_.Play(reason)) {
      status_->setText(QString::fromStdString(reason));
      Warn(reason);
    }
  }
  // The label follows the state the player is really in, so it stays at Play when starting has
  // failed.
  play_->setText(player_.CurrentState() == TakePlayer::State::Playing ? "&Pause" : "&Play");
}

void TakesWindow::StopPlaying() {
  player_.Stop();
  play_->setText("&Play");
  ShowPosition(0);
}

void TakesWindow::Seek(std::int64_t frame) {
  std::string reason;
  if (!player_.Seek(frame, reason)) Warn(reason);
  // Shows where the player says it is, not the frame asked for, so the slider goes back if the
  // seek failed.
  ShowPosition(player_.Position());
}

void TakesWindow::Tick() {
  const std::int64_t at = player_.Position();
  if (const std::string failure = player_.TakeFailure(); !failure.empty()) {
    status_->setText(QString::fromStdString("Playing stopped: " + failure));
  }
  // Playing can end without a click, at the end of the take or by a failure, and this is where the
  // button learns of it.
  if (player_.CurrentState() != TakePlayer::State::Playing) play_->setText("&Play");
  ShowPosition(at);
}

void TakesWindow::ShowPosition(std::int64_t frame) {
  const Take& take = player_.Loaded();
  // The rate is 0 when no take is loaded, and the division has to be avoided then.
  const double seconds = take.rate == 0 ? 0.0 : static_cast<double>(frame) / take.rate;
  time_->setText(Clock(seconds) + " / " + Clock(take.Seconds()));
  // A slider held by the user is not moved, or the tick would pull it out of the hand every 50 ms.
  // Setting the value from code emits neither signal that Build connects to Seek, so playing isn't
  // disturbed by its own display.
  if (!position_->isSliderDown()) position_->setValue(static_cast<int>(seconds * 1000));
  waveform_->SetPosition(frame);
}

void TakesWindow::StartRename() {
  const Take* take = Selected();
  if (take == nullptr) return;
  if (!RefusedWhileRecorded(*take)) takes_->editItem(takes_->currentItem(), kName);
}

bool TakesWindow::RefusedWhileRecorded(const Take& take) {
  if (take.recording) Warn("The take " + take.name + " is being recorded.");
  return take.recording;
}

// Runs once the editor has written its text into the item, so the item's text is now the name
// typed, without part count or reason.
void TakesWindow::Rename(QTreeWidgetItem* item) {
  if (filling_) return;
  const int row = takes_->indexOfTopLevelItem(item);
  if (row < 0 || row >= static_cast<int>(list_.Takes().size())) return;
  // A copy, because list_.Rename may change the list while the take is still needed for the
  // warning.
  const Take take = list_.Takes()[row];
  const std::string name = item->text(kName).trimmed().toStdString();
  // The list is filled again once the editor has closed: it is closed after this signal, on an
  // item that must still be there.
  const auto again = [this] {
    QTimer::singleShot(0, this, [this] {
      Refresh();
      // Refresh leaves the rows alone when nothing in the folder has changed, as after an empty or
      // unchanged name. Fill then restores the full row text that the editor's bare name has
      // replaced.
      Fill();
    });
  };
  if (name == take.name || name.empty()) {
    again();
    return;
  }
  // Stopped first, so that no take goes on playing while its files get new names.
  player_.Stop();
  std::string reason;
  if (!list_.Rename(take, name, reason)) Warn("Couldn't rename " + take.name + ": " + reason);
  again();
}

void TakesWindow::DeleteSelected() {
  const Take* selected = Selected();
  if (selected == nullptr) return;
  // A copy, since the deletion and Refresh change the list that selected points into.
  const Take take = *selected;
  if (RefusedWhileRecorded(take)) return;
  std::ostringstream question;
  question << "Move " << take.name;
  if (take.Files().size() > 1) question << " and its " << take.Files().size() - 1 << " other files";
  question << " to the trash?";
  // Any answer other than Yes, closing the box included, leaves the take and the playing
  // untouched.
  if (services_.messageBox->Show(question.str(), kTitle,
                                 platform::MessageBox::kYesNo |
                                     platform::MessageBox::kIconQuestion) !=
      platform::MessageBox::kAnswerYes)
    return;
  player_.Stop();
  std::string reason;
  if (!list_.Delete(take, reason)) Warn("Couldn't move " + take.name + " to the trash: " + reason);
  // Dropped even when the move failed; PeaksOf makes them again the next time they are needed.
  peaks_.erase(take.parts.front());
  Refresh();
}

void TakesWindow::OpenWith() {
  const Take* take = Selected();
  if (take == nullptr) return;
  // Opens the first part of a split take. The path goes out as a file URL in full encoding, so a
  // space becomes %20.
  const std::string address = QUrl::fromLocalFile(QString::fromStdString(take->parts.front()))
                                  .toString(QUrl::FullyEncoded)
                                  .toStdString();
  if (!services_.shell->Open(address)) Warn("Couldn't open " + take->name + "!");
}

void TakesWindow::Warn(const std::string& text) {
  services_.messageBox->Show(text, kTitle, platform::MessageBox::kWarning);
}

void TakesWindow::Restore() {
  // The size for a first start, about 90 characters by 30 lines of the window's font or more if
  // the layout asks for it. It stands when no usable place was kept.
  resize(sizeHint().expandedTo(
      QSize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 30)));
  if (services_.store == nullptr) return;
  const auto kept = services_.store->Value(kPlaceKey);
  int x = 0, y = 0, w = 0, h = 0;
  // All four numbers must be there and the size positive; a text such as 100,80,900 is ignored as
  // a whole.
  if (!kept || std::sscanf(kept->c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || w <= 0 || h <= 0)
    return;
  resize(QSize(w, h).expandedTo(minimumSizeHint()));
  std::vector<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens())
    screens.push_back(screen->availableGeometry());
  // The move follows the resize because size() must already be the final one when the place is
  // fitted to the screens.
  move(WindowPlace::OnScreens(QRect(QPoint(x, y), size()), screens));
}

void TakesWindow::Keep() {
  if (services_.store == nullptr) return;
  const QRect place(pos(), size());
  // Writes x, y, width and height as Restore reads them, such as 100,80,900,600. pos() pairs with
  // move() and size() with resize(), so the window frame doesn't shift the place from one run to
  // the next.
  services_.store->SetValue(kPlaceKey, std::to_string(place.x()) + "," + std::to_string(place.y()) +
                                           "," + std::to_string(place.width()) + "," +
                                           std::to_string(place.height()));
  services_.store->Sync();
}

} // namespace corbelle
