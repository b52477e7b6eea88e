#include "fxsettings/frmFXOpts.h"

#include "common/Rounding.h"
#include "dsp/clsDSP.h"
#include "effectparameters/EffectParameterTable.h"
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
#include <stdexcept>
#include <string>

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

const EffectParameter& Row(const char* name) { return EffectParameterTable::Named(name); }

const EffectParameter& BandParameter() { return Row("EqualizerGains"); }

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

// One position a step, the line step, and the row's page step; the range from the row's ends,
// turned round for a slider whose top end is the highest value.
QSlider* MakeSlider(QWidget* parent, const char* name, const QRect& rect, Qt::Orientation how,
                    const EffectParameter& p, QSlider::TickPosition ticks, bool reversed = false) {
  auto* slider = new QSlider(how, parent);
  slider->setObjectName(name);
  slider->setProperty(frmFXOpts::kParameterProperty, p.name);
  slider->setGeometry(rect);
  if (reversed)
    slider->setRange(-p.HighestPosition(), -p.LowestPosition());
  else
    slider->setRange(p.LowestPosition(), p.HighestPosition());
  slider->setPageStep(p.pageStep);
  slider->setSingleStep(1);
  slider->setTickPosition(ticks);
  slider->setTickInterval(1);
  return slider;
}

// A band control made at run time takes every setting of the designed first one.
QSlider* CopySlider(const QSlider& from, const QString& name) {
  auto* slider = new QSlider(from.orientation(), from.parentWidget());
  slider->setObjectName(name);
  slider->setProperty(frmFXOpts::kParameterProperty, from.property(frmFXOpts::kParameterProperty));
  slider->setGeometry(from.geometry());
  slider->setRange(from.minimum(), from.maximum());
  slider->setTickPosition(from.tickPosition());
  slider->setTickInterval(from.tickInterval());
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
  const EffectParameter& length = Row("EchoLength");
  MakeSlider(page, "sldReverbLen", tw.Rect(1770, 390, 3615, 405), Qt::Horizontal, length,
             QSlider::NoTicks);
  // The slider's ends, "1 ms" and "1000 ms".
  MakeLabel(page, "lbl1ms", length.Shown(length.min).c_str(), tw.Rect(1875, 765, 330, 195),
            Sizing::ToText);
  MakeLabel(page, "lbl1000ms", length.Shown(length.max).c_str(), tw.Rect(4650, 765, 600, 195),
            Sizing::ToText);
  MakeLabel(page, "lblReverbFactor", "Amplifier:", tw.Rect(780, 1185, 915, 195));
  MakeSlider(page, "sldReverbAmp", tw.Rect(1770, 1170, 3615, 405), Qt::Horizontal, Row("EchoAmp"),
             QSlider::TicksBelow);
}

void frmFXOpts::BuildShiftPage(const platform::Twips& tw) {
  QWidget* page = pages_[1];
  const struct {
    const char* slider;
    const char* parameter;
    int top;
    const char* label;
    int labelWidth;
    const char* caption;
    Sizing sizing;
  } rows[] = {
      {"sldShDry", "PhaseShiftDry", 255, "lblShDry", 555, "Dry:", Sizing::Designed},
      {"sldShWet", "PhaseShiftWet", 570, "lblShWet", 465, "Wet:", Sizing::Designed},
      {"sldShFb", "PhaseShiftFeedback", 885, "lblShFb", 825, "Feedback:", Sizing::Designed},
      {"sldShSwpRate", "PhaseShiftSweepRate", 1200, "lblSwpRt", 930, "Sweep Rate:", Sizing::ToText},
      {"sldShSwpRange", "PhaseShiftSweepRange", 1515, "lblShSwpRange", 1065,
       "Sweep Range:", Sizing::ToText},
      {"sldShFreq", "PhaseShiftFrequency", 1830, "lblShFreq", 1185, "Frequency:", Sizing::Designed},
  };
  for (const auto& row : rows) {
    MakeSlider(page, row.slider, tw.Rect(1530, row.top, 4125, 270), Qt::Horizontal,
               Row(row.parameter), QSlider::NoTicks);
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
  const EffectParameter& band = BandParameter();
  // The gains' range, "[-12;12] dB".
  const QString range =
      QString("[%1;%2]").arg(QString::fromStdString(EffectParameter::Number(band.min)),
                             QString::fromStdString(band.Shown(band.max)));
  MakeLabel(picEQ_, "lbl12DB", range.toUtf8().constData(), tw.Rect(450, 300, 690, 165),
            Sizing::ToText, &small);
  // A position is the gain's negative: the lowest position, the highest boost, is the top end;
  // the arrow keys move the thumb the way they point.
  QSlider* first = MakeSlider(picEQ_, "sldEQ0", tw.Rect(0, 825, 525, 1515), Qt::Vertical, band,
                              QSlider::TicksBothSides, true);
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
  MakeSlider(page, "sldAmplDB", tw.Rect(1560, 525, 3690, 390), Qt::Horizontal, Row("AmplifyDB"),
             QSlider::TicksBelow);
  lblAmplDB_ =
      MakeLabel(page, "lblAmplDB", "dB", tw.Rect(5490, 525, 180, 195), Sizing::ToText, &tahoma);
  lblAmplDB_->setAlignment(Qt::AlignRight | Qt::AlignTop);
}

// Drags, clicks on the track and keys all move the position, and every move runs the handler.
// Each slider of a page but the equalizer's bands sets the row it names.
void frmFXOpts::ConnectSliders() {
  for (QSlider* slider : findChildren<QSlider*>()) {
    const EffectParameter& row =
        EffectParameterTable::Named(slider->property(kParameterProperty).toString().toStdString());
    if (row.PerBand()) continue;
    const std::size_t b = sliders_.size();
    sliders_.push_back({slider, &row});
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
  Slider_Change(Amplifier()); // shows the value beside the slider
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
  for (const Bound& b : sliders_) {
    const QSignalBlocker quiet(b.slider);
    b.slider->setValue(b.parameter->PositionOf(b.parameter->get(*dsp_, 0)));
  }
}

void frmFXOpts::Slider_Change(std::size_t binding) {
  if (dsp_ == nullptr) return;
  const EffectParameter& p = *sliders_[binding].parameter;
  const double value = p.ValueAt(sliders_[binding].slider->value());
  p.set(*dsp_, 0, value);
  if (binding == Amplifier()) {
    lblAmplDB_->setText(QString::fromStdString(p.Shown(value)));
    FitToText(lblAmplDB_, tw_.Rect(5490, 525, 180, 195), Sizing::ToText);
  }
}

std::size_t frmFXOpts::Amplifier() const {
  const auto* amplifier = &Row("AmplifyDB");
  for (std::size_t b = 0; b < sliders_.size(); ++b)
    if (sliders_[b].parameter == amplifier) return b;
  throw std::out_of_range("no amplifier slider");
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
      slider->setValue(-BandParameter().PositionOf(BandParameter().get(*dsp_, i)));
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
  const EffectParameter& band = BandParameter();
  band.set(*dsp_, index, band.ValueAt(-sldEQ_[static_cast<std::size_t>(index)]->value()));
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
