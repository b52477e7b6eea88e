#pragma once

#include "fxsettings/EqualizerCurve.h"
#include "platform/desktop/controls/Twips.h"

#include <QDialog>

#include <vector>

class QLabel;
class QSlider;
class QTabWidget;

namespace corbelle {

class clsDSP;
struct EffectParameter;

namespace platform {
class PictureBox;
} // namespace platform

// The effects settings window: one page per effect (echo, phase shift, equalizer, amplifier),
// every slider writing its value into the chain the moment it moves. There is no OK or Cancel:
// what is set stays set. The window is modal but keeps the event loop running, so captured blocks
// go on arriving between its events and each change is heard from the next block on.
//
// Opening positions the sliders from the chain without running their handlers: writing the same
// values back would cut the echo and restart the sweep at every opening.
class frmFXOpts final : public QDialog {
  Q_OBJECT

public:
  static constexpr char kCaption[] = "effects settings";
  // A public article that describes the all-pass phaser the chain implements.
  static constexpr char kShiftCredit[] = "https://en.wikipedia.org/wiki/Phaser_(effect)";
  // Every slider names the row of EffectParameterTable it sets in this property.
  static constexpr char kParameterProperty[] = "parameter";

  explicit frmFXOpts(QWidget* parent = nullptr);
  ~frmFXOpts() override;

  // Edits dsp (which the window does not own) in a window owned by owner, shown modally; returns
  // once the user has closed it.
  void ShowEx(clsDSP& dsp, QWidget* owner);

signals:
  // A slider moved the chain's value: every step of a drag, every key, a band put back to 0 dB.
  void Changed();

protected:
  // Escape does nothing: the window closes only through its close box.
  void keyPressEvent(QKeyEvent* event) override;
  // A right-button click on a band slider puts the band back to 0 dB.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildWindow(const platform::Twips& tw);
  void BuildTabStrip(const platform::Twips& tw);
  QWidget* BuildPage(const char* name, const platform::Twips& tw);
  void BuildEchoPage(const platform::Twips& tw);
  void BuildShiftPage(const platform::Twips& tw);
  void BuildEqualizerControls(const platform::Twips& tw);
  void BuildAmplifierPage(const platform::Twips& tw);
  void ConnectSliders();

  void strip_Click();
  void PositionSliders();
  void Slider_Change(std::size_t binding);
  std::size_t Amplifier() const;
  void BuildEqualizerPage();
  void DrawEqualizerCurve();
  void AddBand(QSlider* slider);
  void sldEQ_Change(int index);
  void sldEQ_RightClick(int index);
  void CenterOnScreen();

  clsDSP* dsp_ = nullptr;
  EqualizerCurve curve_;

  QTabWidget* strip_ = nullptr;
  std::vector<QWidget*> pages_;
  struct Bound {
    QSlider* slider;
    const EffectParameter* parameter;
  };
  std::vector<Bound> sliders_; // each page's but the equalizer's bands, in the pages' order
  QLabel* lblAmplDB_ = nullptr;
  QWidget* picEQ_ = nullptr;
  platform::PictureBox* picEQAmp_ = nullptr;
  std::vector<QSlider*> sldEQ_;
  std::vector<QLabel*> lblEQID_;
  platform::Twips tw_;
};

} // namespace corbelle
