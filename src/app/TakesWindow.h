#pragma once

#include "app/TakesServices.h"
#include "takes/TakeList.h"
#include "takes/TakePlayer.h"
#include "takes/WaveformPeaks.h"

#include <QWidget>

#include <map>
#include <memory>

class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace corbelle {

class WaveformView;

// The takes window: the recordings folder's takes, newest first, following the folder; the
// selected take's waveform with its markers and the play position; play, pause, stop, a position
// slider, rename in place (F2), delete to the trash after a question, the folder and the
// desktop's application for the take. Not modal: recording goes on while it is open.
class TakesWindow final : public QWidget {
public:
  explicit TakesWindow(TakesServices services, QWidget* parent = nullptr);
  ~TakesWindow() override;

  // Reads the folder again now (a timer does it every second while the window shows).
  void Refresh();
  // Selects the newest take (as on opening).
  void SelectNewest();
  const TakeList& List() const { return list_; }
  const TakePlayer& Player() const { return player_; }
  // The selected take, or null.
  const Take* Selected() const;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void Build();
  void Fill();
  void Choose();
  void PlayOrPause();
  void StopPlaying();
  void Seek(std::int64_t frame);
  void Tick();
  void StartRename();
  // Says so and is true for a take being recorded, which stays as it is.
  bool RefusedWhileRecorded(const Take& take);
  void Rename(QTreeWidgetItem* item);
  void DeleteSelected();
  void OpenWith();
  void Warn(const std::string& text);
  void ShowPosition(std::int64_t frame);
  void Restore();
  void Keep();
  std::shared_ptr<const WaveformPeaks> PeaksOf(const Take& take);

  TakesServices services_;
  TakeList list_;
  TakePlayer player_;
  std::string folder_;
  // The waveforms computed, by the take's first part, kept while the window lives.
  std::map<std::string, std::shared_ptr<WaveformPeaks>> peaks_;
  bool filling_ = false;

  QTreeWidget* takes_ = nullptr;
  WaveformView* waveform_ = nullptr;
  QPushButton* play_ = nullptr;
  QPushButton* stop_ = nullptr;
  QSlider* position_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* rename_ = nullptr;
  QPushButton* delete_ = nullptr;
  QTimer* tick_ = nullptr;
  QTimer* follow_ = nullptr;
};

} // namespace corbelle
