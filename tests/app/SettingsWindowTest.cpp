#include "MainWindowFixture.h"
#include "ThemeCheck.h"
#include "fxsettings/frmFXOpts.h"
#include "platform/desktop/canvas/PictureBox.h"
#include "support/WhileModal.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTest>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace corbelle::testing {
namespace {

class SettingsFromTheMainWindow : public MainWindowFixture {
protected:
  // Clicks "Settings" and runs body inside the settings window's event loop, then closes the
  // window by its close box.
  void WithSettings(const std::function<void(frmFXOpts&)>& body) {
    test::WhileModal([&] { Control<QPushButton>("cmdFXOpts")->click(); },
                     [&](QWidget& window) { body(dynamic_cast<frmFXOpts&>(window)); });
  }
};

TEST_F(SettingsFromTheMainWindow, SettingsOpensTheWindowOwnedByTheMainWindowOnItsChain) {
  WithSettings([&](frmFXOpts& window) {
    EXPECT_EQ(window.parentWidget(), form_.get());
    test::Control<QSlider>(window, "sldAmplDB")->setValue(-7);
    test::Control<QSlider>(window, "sldShFreq")->setValue(20);
  });
  EXPECT_EQ(form_->Engine().Effects().AmplifyDB(), -7);
  EXPECT_EQ(form_->Engine().Effects().PhaseShiftFrequency(), 20.0f);
  EXPECT_EQ(form_->findChild<frmFXOpts*>(), nullptr); // discarded with its controls
}

// What the settings window sets is written while it is open, so a crash loses no slider moved:
// the first change at once, the rest of a drag at most once a second and its last value always.
TEST_F(SettingsFromTheMainWindow, ChangesAreWrittenWhileTheWindowIsOpenADragOnceASecond) {
  const int before = settings_->Syncs();
  WithSettings([&](frmFXOpts& window) {
    auto* slider = test::Control<QSlider>(window, "sldAmplDB");
    for (int db = 1; db <= 9; ++db) // a drag
      slider->setValue(db);
    EXPECT_EQ(settings_->Syncs(), before + 1) << "the drag's first step, written at once";
    EXPECT_EQ(settings_->Synced().at("Effects/AmplifyDB"), "1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings_->Syncs() == before + 2; }, 5000))
        << "the rest of the drag was not written while the window is open";
    EXPECT_EQ(settings_->Synced().at("Effects/AmplifyDB"), "9");
    slider->setValue(-3); // within a second of that write: it waits, and the close writes it
    EXPECT_EQ(settings_->Syncs(), before + 2);
  });
  EXPECT_EQ(settings_->Syncs(), before + 3);
  EXPECT_EQ(settings_->Synced().at("Effects/AmplifyDB"), "-3");
}

TEST_F(SettingsFromTheMainWindow, TheEchoLengthSetWhileRecordingChangesTheEchoFromTheNextBlock) {
  Control<QCheckBox>("chkFX0")->click();
  Control<QLineEdit>("txtFile")->setText(In("echo.wav").c_str());
  Control<QComboBox>("cboDev")->setCurrentIndex(0);
  Control<QPushButton>("cmdDo")->click();
  ASSERT_TRUE(form_->Engine().Recording().IsRecording());
  // The same blocks through a chain of its own, changed at the same moment, and through one left
  // at 100 ms.
  clsDSP changed, kept;
  for (clsDSP* chain : {&changed, &kept}) {
    chain->Setsamplerate(44100);
    chain->SetChannels(2);
    chain->SetEffectsUsed(clsDSP::EffectEcho);
  }
  std::vector<std::int16_t> impulse(5120, 0);
  impulse[0] = 10000;
  std::vector<std::int16_t> expected, unchanged;
  const auto through = [&](clsDSP& chain, std::vector<std::int16_t>& out) {
    auto block = impulse;
    chain.ProcessSamples(block);
    out.insert(out.end(), block.begin(), block.end());
  };
  WithSettings([&](frmFXOpts& window) {
    Deliver(1, impulse); // blocks go on arriving while the window is open
    through(changed, expected);
    through(kept, unchanged);
    test::Control<QSlider>(window, "sldReverbLen")->setValue(10);
    changed.SetEchoLength(10);
    Deliver(1, impulse);
    through(changed, expected);
    through(kept, unchanged);
  });
  Control<QPushButton>("cmdDo")->click();

  const auto bytes = ReadFile(In("echo.wav"));
  ASSERT_EQ(bytes.size(), 46u + 2 * 10240u);
  std::vector<std::int16_t> written(2 * 5120);
  for (std::size_t i = 0; i < written.size(); ++i)
    written[i] = static_cast<std::int16_t>(bytes[46 + 2 * i] | bytes[47 + 2 * i] << 8);
  EXPECT_EQ(written, expected);
  // The first block still echoes at 100 ms, the second fades to 10 ms: its first repeat comes
  // within 882 samples (10 ms of two channels), where the 100 ms echo has nothing.
  EXPECT_TRUE(std::equal(written.begin(), written.begin() + 5120, unchanged.begin()));
  const auto firstEcho = [](auto from, auto to) {
    return std::find_if(from + 1, to, [](auto s) { return s != 0; }) - from;
  };
  EXPECT_GE(firstEcho(written.begin(), written.begin() + 5120), 4410);
  EXPECT_LE(firstEcho(written.begin() + 5120, written.end()), 882);
  EXPECT_FALSE(std::equal(written.begin() + 5120, written.end(), unchanged.begin() + 5120));
}

// The logical pixels of an image drawn at a device pixel ratio that have ink, each one partly
// inked counted whole, moved by offset. Ink is a device pixel covered by at least a quarter: above
// 100 % text is drawn unhinted, and the faintest edge of a letter's smoothing (a few percent)
// may fall a device pixel beyond its box, where cutting it shows nothing.
QRect InkedRect(const QImage& image, QPoint offset) {
  constexpr int kInk = 64;
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) >= kInk) ink |= QRect(x, y, 1, 1);
  if (ink.isNull()) return ink;
  const double ratio = image.devicePixelRatio();
  const QPoint topLeft(static_cast<int>(std::floor(ink.left() / ratio)),
                       static_cast<int>(std::floor(ink.top() / ratio)));
  const QPoint end(static_cast<int>(std::ceil((ink.right() + 1) / ratio)),
                   static_cast<int>(std::ceil((ink.bottom() + 1) / ratio)));
  return QRect(topLeft + offset, end - QPoint(1, 1) + offset);
}

// A transparent image for a widget's size (and margin on every side) in its device pixels.
QImage SurfaceFor(const QWidget& widget, int margin = 0) {
  const double ratio = widget.devicePixelRatioF();
  const QSize size = widget.size() + QSize(2 * margin, 2 * margin);
  QImage image(qCeil(size.width() * ratio), qCeil(size.height() * ratio),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  return image;
}

// The pixels a label's text paints, in the window's coordinates: the text drawn as the label
// draws it, at the screen's pixel ratio, but on a larger, unclipped surface, so whatever would run
// out of the label shows.
QRect InkRect(const QLabel& label, const QWidget& window) {
  constexpr int kMargin = 40;
  QImage image = SurfaceFor(label, kMargin);
  QPainter painter(&image);
  painter.setFont(label.font());
  painter.setPen(Qt::black);
  painter.drawText(label.contentsRect().translated(kMargin, kMargin),
                   static_cast<int>(label.alignment()) | Qt::TextDontClip, label.text());
  painter.end();
  const QRect ink = InkedRect(image, QPoint(-kMargin, -kMargin));
  return QRect(label.mapTo(&window, ink.topLeft()), ink.size());
}

// The part of a control that paints anything, in the window's coordinates: a slider's box, for
// one, is larger than its track and tick marks.
QRect PaintedRect(const QWidget& control, const QWidget& window) {
  QImage image = SurfaceFor(control);
  const_cast<QWidget&>(control).render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  const QRect painted = InkedRect(image, QPoint());
  return QRect(control.mapTo(&window, painted.topLeft()), painted.size());
}

bool IsControl(const QWidget* w) {
  return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QAbstractButton*>(w) ||
         dynamic_cast<const platform::PictureBox*>(w) != nullptr;
}

// Every label's text lies inside its own box, inside the box it was designed with (for labels
// sized to their text, in pixels at 96 dpi) and clear of every other control; every check box's
// caption fits; every control lies inside the widget that holds it.
void ExpectTextsFit(const QWidget& root, const QWidget& window,
                    const std::map<QString, int>& designedWidths) {
  const double layoutScale = window.screen()->logicalDotsPerInch() / 96.0;
  const auto controls = root.findChildren<QWidget*>();
  for (const QLabel* label : root.findChildren<QLabel*>()) {
    if (label->text().isEmpty() || !label->isVisibleTo(&window)) continue;
    const std::string name =
        label->objectName().toStdString() + " \"" + label->text().toStdString() + "\"";
    const QRect ink = InkRect(*label, window);
    const QRect box(label->mapTo(&window, QPoint(0, 0)), label->size());
    EXPECT_TRUE(box.contains(ink)) << name << " runs out of its box: " << ink.x() << "," << ink.y()
                                   << " " << ink.width() << "x" << ink.height() << " in " << box.x()
                                   << "," << box.y() << " " << box.width() << "x" << box.height();
    const auto designed = designedWidths.find(label->objectName());
    if (designed != designedWidths.end()) {
      EXPECT_LE(ink.right() - box.left() + 1, std::lround(designed->second * layoutScale))
          << name << " outgrows its design";
    }
    for (const QWidget* other : controls) {
      if (other == label || !IsControl(other) || !other->isVisibleTo(&window)) continue;
      const QRect theirs = qobject_cast<const QLabel*>(other) != nullptr
                               ? InkRect(*qobject_cast<const QLabel*>(other), window)
                               : PaintedRect(*other, window);
      EXPECT_FALSE(theirs.intersects(ink))
          << name << " runs into " << other->objectName().toStdString() << " " << ink.x() << ","
          << ink.y() << " " << ink.width() << "x" << ink.height() << " vs " << theirs.x() << ","
          << theirs.y() << " " << theirs.width() << "x" << theirs.height();
    }
  }
  for (const QCheckBox* box : root.findChildren<QCheckBox*>())
    EXPECT_LE(box->sizeHint().width(), box->width()) << box->objectName().toStdString();
  for (const QWidget* w : controls) {
    if (!w->isVisibleTo(&window) || w->isWindow()) continue;
    EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
        << w->objectName().toStdString() << " lies outside "
        << w->parentWidget()->objectName().toStdString();
  }
}

// The scale of a window: its device pixels per logical pixel, times its logical pixels per inch
// over 96. CMake runs the text test once more at 200 % in each way a desktop gets there, naming
// the scale in CORBELLE_TEST_SCALE, so a setting that did not reach Qt fails the run at once.
double Scale(const QWidget& window) {
  return window.devicePixelRatioF() * window.screen()->logicalDotsPerInch() / 96.0;
}
double AskedScale() {
  bool given = false;
  const double scale = qEnvironmentVariable("CORBELLE_TEST_SCALE").toDouble(&given);
  return given ? scale : 1.0;
}

TEST_F(SettingsFromTheMainWindow, TextsFitTheirBoxesInBothWindows) {
  ASSERT_DOUBLE_EQ(Scale(*form_), AskedScale()) << "the scale asked for did not reach Qt";
  EXPECT_EQ(QFontInfo(form_->font()).family(), "Tahoma");
  // The stereo box's widest caption, that of eight channels.
  test::WhileModal([this] { form_->findChild<QAction*>("mnuChannels")->trigger(); },
                   [](QWidget& dialog) {
                     test::Control<QSpinBox>(dialog, "spnChannels")->setValue(8);
                     test::Control<QDialogButtonBox>(dialog)->button(QDialogButtonBox::Ok)->click();
                   });
  ASSERT_EQ(Control<QCheckBox>("chkStereo")->text(), "8 channels");
  // Labels sized to their text, with the width their design gave them (twips / 15).
  ExpectTextsFit(*form_, *form_,
                 {{"lblVolPer", 29},
                  {"lblSamplerate", 58},
                  {"lblWAVFmt", 64},
                  {"lblVUchL", 65},
                  {"lblVUchR", 71}});
  WithSettings([&](frmFXOpts& window) {
    // Its bitmap face is drawn only at the resolution it was made for. Elsewhere Tahoma stands in
    // and the labels sized to their text take Tahoma's widths: only the label designed in Tahoma
    // keeps its design's.
    const bool designFace = Scale(window) == 1.0;
    EXPECT_EQ(QFontInfo(window.font()).family(), designFace ? "MS Sans Serif" : "Tahoma");
    std::map<QString, int> designedWidths = {{"lbl12DB", 46}};
    if (designFace)
      designedWidths.insert({{"lblReverbLen", 58},
                             {"lbl1ms", 22},
                             {"lbl1000ms", 40},
                             {"lblSwpRt", 62},
                             {"lblShSwpRange", 71},
                             {"lblShCredit", 269}});
    for (const char* page : {"picReverb", "picShift", "picEQ", "picAmpl"}) {
      auto* container = test::Control(window, page);
      container->show(); // each page in turn, as its tab shows it
      ExpectTextsFit(*container, *container, designedWidths);
    }
  });
}

// The style's own light palette, or a desktop's dark theme given to the application before its
// window is built.
class Themes : public SettingsFromTheMainWindow, public ::testing::WithParamInterface<bool> {
protected:
  void BeforeTheWindow() override {
    if (GetParam()) QApplication::setPalette(DarkPalette());
  }
  void TearDown() override {
    SettingsFromTheMainWindow::TearDown();
    QApplication::setPalette(QPalette());
  }
};

// The designed colours of the display stay; every text follows the palette. The status bar's
// notices, hidden at the start, are shown with a text of their kind.
TEST_P(Themes, EveryTextOfBothWindowsIsReadable) {
  form_->show();
  for (const char* notice : {"sbarPanel3", "sbarNotice", "sbarTake"}) {
    auto* label = Control<QLabel>(notice);
    label->setText("Lost: 0:01");
    label->show();
  }
  const QString theme = GetParam() ? "dark" : "light";
  ExpectReadable(*form_, "main-" + theme);
  EXPECT_EQ(test::Control<platform::PictureBox>(*form_, "picFreq")->BackColor(), Rgb(0, 0, 0));
  WithSettings([&](frmFXOpts& window) {
    auto* strip = test::Control<QTabWidget>(window, "strip");
    for (int page = 0; page < strip->count(); ++page) {
      strip->setCurrentIndex(page);
      ExpectReadable(window, QString("settings-%1-%2").arg(page).arg(theme));
    }
  });
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, Themes, ::testing::Bool(),
                         [](const auto& theme) { return theme.param ? "Dark" : "Light"; });

} // namespace
} // namespace corbelle::testing
