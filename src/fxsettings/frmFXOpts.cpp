#include "fxsettings/frmFXOpts.h"

#include "common/Rounding.h"
#include "dsp/clsDSP.h"
#include "platform/desktop/canvas/PictureBox.h"
#include "platform/desktop/controls/DesignFont.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

#include <array>

namespace corbelle {

namespace {

constexpr int kClientWidth = 6585;
constexpr int kClientHeight = 3750;
constexpr int kPageLeft = 195, kPageTop = 480, kPageWidth = 6225, kPageHeight = 3090;
// Between two bands' sliders, and from a slider's left edge to its caption's designed box (20
// and 15 pixels at 96 dpi): in twips, so that they grow with the sliders at a higher resolution.
constexpr int kBandGap = 300;
constexpr int kCaptionShift = 225;

struct Tab {
  const char* caption;
  const char* key;
  const char* page;
};
constexpr std::array<Tab, 4> kTabs = {{{"Echo", "ECHO", "picReverb"},
                                       {"Phase Shift", "SHIFT", "picShift"},
                                       {"Equalizer", "EQ", "picEQ"},
                                       {"Amplifier", "AMPL", "picAmpl"}}};

// Each p / 10 is computed in double and handed over as a float; the way back rounds to even.
float Tenth(int p) { return static_cast<float>(p / 10.0); }
int Tens(float v) { return RoundToInt32(static_cast<double>(v) * 10.0); }

// Between a slider's position p and its chain property, in the order the sliders are positioned
// when the window opens.
struct Binding {
  const char* slider;
  void (*toChain)(clsDSP& dsp, int p);
  int (*fromChain)(const clsDSP& dsp);
};
constexpr Binding kBindings[] = {
    {"sldReverbAmp", [](clsDSP& d, int p) { d.SetEchoAmp(Tenth(p)); },
     [](const clsDSP& d) { return Tens(d.EchoAmp()); }},
    {"sldReverbLen", [](clsDSP& d, int p) { d.SetEchoLength(p); },
     [](const clsDSP& d) { return static_cast<int>(d.EchoLength()); }},
    {"sldShDry", [](clsDSP& d, int p) { d.SetPhaseShiftDry(Tenth(p)); },
     [](const clsDSP& d) { return Tens(d.PhaseShiftDry()); }},
    {"sldShWet", [](clsDSP& d, int p) { d.SetPhaseShiftWet(Tenth(p)); },
     [](const clsDSP& d) { return Tens(d.PhaseShiftWet()); }},
    {"sldShFb", [](clsDSP& d, int p) { d.SetPhaseShiftFeedback(Tenth(p)); },
     [](const clsDSP& d) { return Tens(d.PhaseShiftFeedback()); }},
    {"sldShFreq", [](clsDSP& d, int p) { d.SetPhaseShiftFrequency(static_cast<float>(p)); },
     [](const clsDSP& d) { return RoundToInt32(d.PhaseShiftFrequency()); }},
    {"sldShSwpRange", [](clsDSP& d, int p) { d.SetPhaseShiftSweepRange(Tenth(p)); },
     [](const clsDSP& d) { return Tens(d.PhaseShiftSweepRange()); }},
    {"sldShSwpRate", [](clsDSP& d, int p) { d.SetPhaseShiftSweepRate(Tenth(p)); },
     [](const clsDSP& d) { return Tens(d.PhaseShiftSweepRate()); }},
    {"sldAmplDB", [](clsDSP& d, int p) { d.SetAmplifyDB(p); },
     [](const clsDSP& d) { return static_cast<int>(d.AmplifyDB()); }},
};
constexpr std::size_t kAmplifier = std::size(kBindings) - 1;

// How a label meets its caption: the designed box as it is, or as wide as the caption, keeping
// its left edge (or, for a centred caption, its centre, so it stays under what it names).
enum class Sizing { Designed, ToText, ToTextCentred };

void FitToText(QLabel* label, const QRect& designed, Sizing sizing) {
  if (sizing == Sizing::Designed) return;
  const int width = label->sizeHint().width();
  const int left = sizing == Sizing::ToText
                       ? designed.left()
                       : RoundToInt32(designed.left() + (designed.width() - width) / 2.0);
  label->setGeometry(left, designed.top(), width, designed.height());
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, const QRect& rect,
                  Sizing sizing = Sizing::Designed, const QFont* font = nullptr) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  if (font != nullptr) label->setFont(*font);
  label->setGeometry(rect);
  label->setText(text);
  FitToText(label, rect, sizing);
  return label;
}

QSlider* MakeSlider(QWidget* parent, const char* name, const QRect& rect, Qt::Orientation how,
                    int from, int to, QSlider::TickPosition ticks) {
  auto* slider = new QSlider(how, parent);
  slider->setObjectName(name);
  slider->setGeometry(rect);
  slider->setRange(from, to);
  slider->setPageStep(5);
  slider->setSingleStep(1);
  slider->setTickPosition(ticks);
  slider->setTickInterval(1);
  return slider;
}

// A band control made at run time takes every setting of the designed first one.
QSlider* CopySlider(const QSlider& from, const QString& name) {
  auto* slider = MakeSlider(from.parentWidget(), "", from.geometry(), from.orientation(),
                            from.minimum(), from.maximum(), from.tickPosition());
  slider->setObjectName(name);
  slider->setPageStep(from.pageStep());
  slider->setSingleStep(from.singleStep());
  slider->setInvertedAppearance(from.invertedAppearance());
  slider->setInvertedControls(from.invertedControls());
  slider->setVisible(true);
  return slider;
}

QLabel* CopyLabel(const QLabel& from, const QString& name) {
  auto* label = new QLabel(from.parentWidget());
  label->setObjectName(name);
  label->setTextFormat(from.textFormat());
  label->setAlignment(from.alignment());
  label->setFont(from.font());
  label->setGeometry(from.geometry());
  label->setVisible(true);
  return label;
}

// " Hz" up to 1000, then kilohertz: below 10 kHz to one decimal, since whole kilohertz would give
// two bands at a low rate the same caption ("1 kHz" for 1015 and 1900 Hz at 11025 Hz) and call
// 1.9 kHz 1; from 10 kHz whole kilohertz, rounded, which is near enough.
QString BandCaption(std::int32_t hz) {
  if (hz <= 1000) return QString::number(hz) + " Hz";
  if (hz < 10000 - 50) {
    const std::int64_t tenths = RoundHalfEven(hz / 100.0);
    return QString("%1.%2 kHz").arg(tenths / 10).arg(tenths % 10);
  }
  return QString::number(RoundHalfEven(hz / 1000.0)) + " kHz";
}

} // namespace

frmFXOpts::frmFXOpts(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      tw_(platform::Twips::ForScreen()) {
  BuildWindow(tw_);
  ConnectSliders();
}

frmFXOpts::~frmFXOpts() = default;

void frmFXOpts::BuildWindow(const platform::Twips& tw) {
  setObjectName("frmFXOpts");
  setWindowTitle(kCaption);
  setModal(true);
  // The window was laid out in the classic 8-point face; the labels that name Tahoma keep it.
  setFont(platform::DesignFont::Make(platform::DesignFont::kMsSansSerif, 8.25));
  setFixedSize(tw.ToPixels(kClientWidth), tw.ToPixels(kClientHeight));
  BuildTabStrip(tw);
  BuildEchoPage(tw);
  BuildShiftPage(tw);
  BuildEqualizerControls(tw);
  BuildAmplifierPage(tw);
}

// The strip draws the tabs and the frame round the pages; the pages themselves lie over it, as
// plain containers of which one shows at a time.
void frmFXOpts::BuildTabStrip(const platform::Twips& tw) {
  strip_ = new QTabWidget(this);
  strip_->setObjectName("strip");
  strip_->setGeometry(tw.Rect(90, 105, 6405, 3540));
  for (std::size_t i = 0; i < kTabs.size(); ++i) {
    strip_->addTab(new QWidget(), kTabs[i].caption);
    strip_->tabBar()->setTabData(static_cast<int>(i), QString(kTabs[i].key));
  }
  for (const Tab& tab : kTabs)
    pages_.push_back(BuildPage(tab.page, tw));
  connect(strip_, &QTabWidget::currentChanged, this, [this] { strip_Click(); });
}

QWidget* frmFXOpts::BuildPage(const char* name, const platform::Twips& tw) {
  auto* page = new QWidget(this);
  page->setObjectName(name);
  page->setGeometry(tw.Rect(kPageLeft, kPageTop, kPageWidth, kPageHeight));
  page->raise();
  return page;
}

void frmFXOpts::BuildEchoPage(const platform::Twips& tw) {
  QWidget* page = pages_[0];
  MakeLabel(page, "lblReverbLen", "Length (ms):", tw.Rect(780, 420, 870, 195), Sizing::ToText);
  MakeSlider(page, "sldReverbLen", tw.Rect(1770, 390, 3615, 405), Qt::Horizontal, 1, 1000,
             QSlider::NoTicks);
  MakeLabel(page, "lbl1ms", "1 ms", tw.Rect(1875, 765, 330, 195), Sizing::ToText);
  MakeLabel(page, "lbl1000ms", "1000 ms", tw.Rect(4650, 765, 600, 195), Sizing::ToText);
  MakeLabel(page, "lblReverbFactor", "Amplifier:", tw.Rect(780, 1185, 915, 195));
  MakeSlider(page, "sldReverbAmp", tw.Rect(1770, 1170, 3615, 405), Qt::Horizontal, 1, 9,
             QSlider::TicksBelow);
}

void frmFXOpts::BuildShiftPage(const platform::Twips& tw) {
  QWidget* page = pages_[1];
  const struct {
    const char* slider;
    int top, from, to;
    const char* label;
    int labelWidth;
    const char* caption;
    Sizing sizing;
  } rows[] = {
      {"sldShDry", 255, -10, 10, "lblShDry", 555, "Dry:", Sizing::Designed},
      {"sldShWet", 570, -10, 10, "lblShWet", 465, "Wet:", Sizing::Designed},
      {"sldShFb", 885, -9, 9, "lblShFb", 825, "Feedback:", Sizing::Designed},
      {"sldShSwpRate", 1200, 1, 15, "lblSwpRt", 930, "Sweep Rate:", Sizing::ToText},
      {"sldShSwpRange", 1515, 30, 60, "lblShSwpRange", 1065, "Sweep Range:", Sizing::ToText},
      {"sldShFreq", 1830, -10, 150, "lblShFreq", 1185, "Frequency:", Sizing::Designed},
  };
  for (const auto& row : rows) {
    MakeSlider(page, row.slider, tw.Rect(1530, row.top, 4125, 270), Qt::Horizontal, row.from,
               row.to, QSlider::NoTicks);
    MakeLabel(page, row.label, row.caption, tw.Rect(270, row.top, row.labelWidth, 195), row.sizing);
  }
  QLabel* credit =
      MakeLabel(page, "lblShCredit", kShiftCredit, tw.Rect(450, 2400, 4035, 195), Sizing::ToText);
  credit->setTextInteractionFlags(Qt::NoTextInteraction);
}

// The first band's slider and caption are designed; BuildEqualizerPage places them and makes the
// other bands' controls as copies once the band count is known.
void frmFXOpts::BuildEqualizerControls(const platform::Twips& tw) {
  picEQ_ = pages_[2];
  picEQAmp_ = new platform::PictureBox(picEQ_);
  picEQAmp_->setObjectName("picEQAmp");
  picEQAmp_->setGeometry(tw.Rect(1935, 225, 2715, 345));
  picEQAmp_->SetBackColor(EqualizerCurve::kBackColor);
  const QFont small = platform::DesignFont::Make(platform::DesignFont::kTahoma, 6.75);
  MakeLabel(picEQ_, "lbl12DB", "[-12;12] dB", tw.Rect(450, 300, 690, 165), Sizing::ToText, &small);
  QSlider* first = MakeSlider(picEQ_, "sldEQ0", tw.Rect(0, 825, 525, 1515), Qt::Vertical, -12, 12,
                              QSlider::TicksBothSides);
  // The lowest position, the highest boost, is the top end; the arrow keys move the thumb the
  // way they point.
  first->setInvertedAppearance(true);
  first->setInvertedControls(true);
  AddBand(first);
  const QFont tahoma = platform::DesignFont::Make(platform::DesignFont::kTahoma, 8.25);
  QLabel* caption =
      MakeLabel(picEQ_, "lblEQID0", "", tw.Rect(0, 2325, 105, 195), Sizing::Designed, &tahoma);
  caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  lblEQID_.push_back(caption);
}

void frmFXOpts::BuildAmplifierPage(const platform::Twips& tw) {
  QWidget* page = pages_[3];
  const QFont tahoma = platform::DesignFont::Make(platform::DesignFont::kTahoma, 8.25);
  MakeLabel(page, "lblAmplBy", "Amplify by:", tw.Rect(585, 525, 840, 240), Sizing::Designed,
            &tahoma);
  MakeSlider(page, "sldAmplDB", tw.Rect(1560, 525, 3690, 390), Qt::Horizontal, -12, 12,
             QSlider::TicksBelow);
  lblAmplDB_ =
      MakeLabel(page, "lblAmplDB", "dB", tw.Rect(5490, 525, 180, 195), Sizing::ToText, &tahoma);
  lblAmplDB_->setAlignment(Qt::AlignRight | Qt::AlignTop);
}

// Drags, clicks on the track and keys all move the position, and every move runs the handler.
void frmFXOpts::ConnectSliders() {
  for (std::size_t b = 0; b < std::size(kBindings); ++b) {
    auto* slider = findChild<QSlider*>(kBindings[b].slider);
    sliders_.push_back(slider);
    connect(slider, &QSlider::valueChanged, this, [this, b] {
      Slider_Change(b);
      emit Changed();
    });
  }
}

void frmFXOpts::ShowEx(clsDSP& dsp, QWidget* owner) {
  dsp_ = &dsp;
  curve_.Reset(static_cast<std::size_t>(dsp.EqualizerBands()));
  strip_Click();
  PositionSliders();
  Slider_Change(kAmplifier); // shows the value beside the slider
  BuildEqualizerPage();
  setParent(owner, windowFlags());
  CenterOnScreen();
  exec();
}

void frmFXOpts::strip_Click() {
  const QString key = strip_->tabBar()->tabData(strip_->currentIndex()).toString();
  for (std::size_t i = 0; i < kTabs.size(); ++i) {
    if (key != kTabs[i].key) continue;
    for (std::size_t j = 0; j < pages_.size(); ++j)
      pages_[j]->setVisible(j == i);
    return;
  }
}

void frmFXOpts::PositionSliders() {
  for (std::size_t b = 0; b < std::size(kBindings); ++b) {
    const QSignalBlocker quiet(sliders_[b]);
    sliders_[b]->setValue(kBindings[b].fromChain(*dsp_));
  }
}

void frmFXOpts::Slider_Change(std::size_t binding) {
  if (dsp_ == nullptr) return;
  const int p = sliders_[binding]->value();
  kBindings[binding].toChain(*dsp_, p);
  if (binding == kAmplifier) {
    lblAmplDB_->setText(QString::number(p) + " dB");
    FitToText(lblAmplDB_, tw_.Rect(5490, 525, 180, 195), Sizing::ToText);
  }
}

void frmFXOpts::BuildEqualizerPage() {
  const int n = dsp_->EqualizerBands();
  const QSize sliderSize = sldEQ_[0]->size();
  // The captions' design overlaps the sliders by 15 twips: at 96 dpi a caption's top row is its
  // slider's last, which the slider leaves unpainted. At a higher resolution the overlap grows
  // and the slider's end tick reaches into the caption, so a caption begins on that last row.
  QRect designedCaption = tw_.Rect(0, 2325, 105, 195);
  designedCaption.moveTop(sldEQ_[0]->geometry().bottom());
  sldEQ_[0]->move(tw_.ToPixels(static_cast<double>(kPageWidth) / n - 525), sldEQ_[0]->y());
  for (int i = static_cast<int>(sldEQ_.size()); i < n; ++i) {
    QSlider* slider = CopySlider(*sldEQ_[0], QString("sldEQ%1").arg(i));
    slider->move(sldEQ_.back()->x() + sliderSize.width() + tw_.ToPixels(kBandGap), slider->y());
    AddBand(slider);
    lblEQID_.push_back(CopyLabel(*lblEQID_[0], QString("lblEQID%1").arg(i)));
  }
  for (int i = 0; i < n; ++i) {
    QSlider* slider = sldEQ_[static_cast<std::size_t>(i)];
    {
      const QSignalBlocker quiet(slider);
      slider->setValue(RoundToInt32(-static_cast<double>(dsp_->EqualizerBandGainDB(i))));
    }
    QLabel* caption = lblEQID_[static_cast<std::size_t>(i)];
    caption->setText(BandCaption(dsp_->EqualizerBandFrequency(i)));
    FitToText(caption, designedCaption.translated(slider->x() + tw_.ToPixels(kCaptionShift), 0),
              Sizing::ToTextCentred);
  }
  DrawEqualizerCurve();
}

void frmFXOpts::DrawEqualizerCurve() {
  std::vector<int> positions;
  const auto n = static_cast<std::size_t>(dsp_->EqualizerBands());
  for (std::size_t i = 0; i < n && i < sldEQ_.size(); ++i)
    positions.push_back(sldEQ_[i]->value());
  curve_.Draw(*picEQAmp_, positions, sldEQ_[0]->maximum());
}

void frmFXOpts::AddBand(QSlider* slider) {
  const auto index = static_cast<int>(sldEQ_.size());
  sldEQ_.push_back(slider);
  connect(slider, &QSlider::valueChanged, this, [this, index] {
    sldEQ_Change(index);
    emit Changed();
  });
  slider->installEventFilter(this);
}

void frmFXOpts::sldEQ_Change(int index) {
  if (dsp_ == nullptr) return;
  dsp_->SetEqualizerBandGainDB(
      index, static_cast<float>(-sldEQ_[static_cast<std::size_t>(index)]->value()));
  DrawEqualizerCurve();
}

void frmFXOpts::sldEQ_RightClick(int index) {
  QSlider* slider = sldEQ_[static_cast<std::size_t>(index)];
  {
    const QSignalBlocker quiet(slider);
    slider->setValue(0);
  }
  sldEQ_Change(index); // also when it stood at 0 already
  emit Changed();
}

bool frmFXOpts::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    for (std::size_t i = 0; i < sldEQ_.size(); ++i) {
      if (sldEQ_[i] != watched) continue;
      sldEQ_RightClick(static_cast<int>(i));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void frmFXOpts::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void frmFXOpts::CenterOnScreen() {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

} // namespace corbelle
