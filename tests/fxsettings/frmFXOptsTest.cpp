/*
 * Drives the effects settings window with keys, clicks, drags and direct slider calls, and
 * compares its controls with the clsDSP chain behind it. A test prepares the fixture's chain,
 * opens a new window on it through WhileOpen, works on the controls inside the callback, and reads
 * the chain there or after closing. The chain outlives each window, so it carries values from one
 * opening to the next. Slider positions are whole numbers: several stand for tenths of the chain's
 * value, and the equalizer's have the opposite sign, so position -12 is a gain of +12 dB.
 */
#include "fxsettings/frmFXOpts.h"
#include "dsp/clsDSP.h"
#include "effectparameters/EffectParameterTable.h"
#include "fxsettings/EqualizerCurve.h"
#include "platform/desktop/canvas/PictureBox.h"
#include "support/Application.h"
#include "support/Control.h"
#include "support/WhileModal.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace corbelle {
namespace {

// In the order of the tabs. Visible() reports the pages in this order, and tests use a tab's index
// directly as the index of its page, so a reordering of the tabs must be repeated here.
const char* const kPages[] = {"picReverb", "picShift", "picEQ", "picAmpl"};

using test::Control;

// Holds the chain that the window edits and the helpers that open the window and look into it.
// GoogleTest builds a new fixture for every test, so values set in one test do not reach another.
class SettingsWindow : public ::testing::Test {
protected:
  // Qt needs its application object before the first widget is constructed, and the tests build
  // widgets directly.
  static void SetUpTestSuite() { test::EnsureApplication(); }
  void SetUp() override {
    // The rate decides the equalizer's band captions, so tests that don't set their own see those
    // of 44100 Hz.
    dsp_.Setsamplerate(44100);
    dsp_.SetChannels(2);
  }

  // Opens the window on the chain as the Settings button does, runs body while it is open (from
  // the window's own event loop, as a user's actions run) and then closes it by its close box.
  void WhileOpen(const std::function<void(frmFXOpts&)>& body, QWidget* owner = nullptr) {
    // A new window for every call: no control can keep its value from an earlier opening, which is
    // what makes reopening a real test of reading the chain.
    frmFXOpts form;
    test::WhileModal([&] { form.ShowEx(dsp_, owner); }, [&](QWidget&) { body(form); });
  }

  static QSlider* Slider(frmFXOpts& form, const QString& name) {
    return Control<QSlider>(form, name);
  }
  // isVisible() is true when the widget and all its parents are shown, so this tells the pages
  // apart only while the window is open.
  static std::vector<bool> Visible(frmFXOpts& form) {
    std::vector<bool> shown;
    for (const char* page : kPages)
      shown.push_back(Control(form, page)->isVisible());
    return shown;
  }
  // Finds the thumb's centre in the slider's own coordinates by asking the style where it would
  // draw it. The option is filled by hand because QSlider's own initStyleOption() is protected.
  static QPoint HandleCentre(QSlider* slider) {
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.orientation = slider->orientation();
    opt.minimum = slider->minimum();
    opt.maximum = slider->maximum();
    opt.sliderPosition = slider->sliderPosition();
    opt.sliderValue = slider->value();
    // A vertical QSlider has its minimum at the bottom unless its appearance is inverted, while
    // the style counts from the top, so vertical flips the flag: vertical and not inverted gives
    // true, vertical and inverted gives false. A horizontal one takes the inverted flag as it is.
    opt.upsideDown = slider->invertedAppearance() != (slider->orientation() == Qt::Vertical);
    opt.tickPosition = slider->tickPosition();
    opt.tickInterval = slider->tickInterval();
    opt.subControls = QStyle::SC_All;
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider)
        .center();
  }

  // Handed to the window by ShowEx and read directly by the tests, so a check on it sees what the
  // controls did to the chain itself.
  clsDSP dsp_;
};

TEST_F(SettingsWindow, OpensModalOnTheEchoPageWithTheChainsInitialValues) {
  // Declared outside WhileOpen so that it outlives the form. The form is a local variable there,
  // and a parent destroyed first would try to delete it.
  QWidget owner;
  WhileOpen(
      [&](frmFXOpts& form) {
        EXPECT_EQ(QApplication::activeModalWidget(), &form);
        EXPECT_EQ(form.windowTitle(), "effects settings");
        EXPECT_TRUE(form.isWindow());
        EXPECT_EQ(form.parentWidget(), &owner);
        EXPECT_EQ(form.windowType(), Qt::Tool);
        EXPECT_FALSE(form.windowFlags() & Qt::WindowMinMaxButtonsHint);
        EXPECT_EQ(form.size(), QSize(439, 250));
        // Equal limits mean the user cannot resize the window.
        EXPECT_EQ(form.minimumSize(), form.maximumSize());
        const QPoint centre = QApplication::primaryScreen()->availableGeometry().center();
        // Centred as a framed window: the offscreen platform puts the client area inside a
        // two-pixel frame.
        EXPECT_LE((form.geometry().center() - centre).manhattanLength(), 4);

        auto* strip = Control<QTabWidget>(form, "strip");
        const char* const captions[] = {"Echo", "Phase Shift", "Equalizer", "Amplifier"};
        const char* const keys[] = {"ECHO", "SHIFT", "EQ", "AMPL"};
        // A failed ASSERT returns from this lambda alone, before the loop could ask for tabs that
        // are not there.
        ASSERT_EQ(strip->count(), 4);
        for (int i = 0; i < 4; ++i) {
          EXPECT_EQ(strip->tabText(i), captions[i]);
          EXPECT_EQ(strip->tabBar()->tabData(i).toString(), keys[i]);
        }
        EXPECT_EQ(strip->currentIndex(), 0);
        EXPECT_EQ(Visible(form), (std::vector<bool>{true, false, false, false}));

        // Positions, not chain values: sldReverbAmp at 4 stands for 0.4 and sldShSwpRange at 40
        // for 4.0, by the same scale that makes their ends 0.9 and 6.0 in the test of moves below.
        const struct {
          const char* slider;
          int position, from, to;
        } sliders[] = {
            {"sldReverbLen", 100, 1, 1000}, {"sldReverbAmp", 4, 1, 9},
            {"sldShDry", 10, -10, 10},      {"sldShWet", 10, -10, 10},
            {"sldShFb", 5, -9, 9},          {"sldShSwpRate", 10, 1, 15},
            {"sldShSwpRange", 40, 30, 60},  {"sldShFreq", 100, -10, 150},
            {"sldAmplDB", 3, -12, 12},
        };
        for (const auto& s : sliders) {
          QSlider* slider = Slider(form, s.slider);
          EXPECT_EQ(slider->value(), s.position) << s.slider;
          EXPECT_EQ(slider->minimum(), s.from) << s.slider;
          EXPECT_EQ(slider->maximum(), s.to) << s.slider;
          EXPECT_EQ(slider->pageStep(), 5) << s.slider;
          EXPECT_EQ(slider->singleStep(), 1) << s.slider;
        }
        EXPECT_EQ(Control<QLabel>(form, "lblAmplDB")->text(), "3 dB");
        for (int i = 0; i < 7; ++i) {
          QSlider* band = Slider(form, QString("sldEQ%1").arg(i));
          EXPECT_EQ(band->value(), 0);
          EXPECT_EQ(band->minimum(), -12);
          EXPECT_EQ(band->maximum(), 12);
          EXPECT_EQ(band->tickPosition(), QSlider::TicksBothSides);
        }
        // The bands are numbered 0 to 6, so an eighth slider would carry this name.
        EXPECT_EQ(form.findChild<QSlider*>("sldEQ7"), nullptr);

        // The credit is plain text that can be neither selected nor followed as a link.
        auto* credit = Control<QLabel>(form, "lblShCredit");
        EXPECT_EQ(credit->text(), frmFXOpts::kShiftCredit);
        EXPECT_EQ(credit->textFormat(), Qt::PlainText);
        EXPECT_EQ(credit->textInteractionFlags(), Qt::NoTextInteraction);
        EXPECT_FALSE(credit->openExternalLinks());
      },
      &owner);
}

// Where the table meets the window: every row has its slider (the equalizer's one for each band)
// with the row's range in positions, its page step and a line step of one, and each end of the
// slider sets the chain to that end of the row's range. A band slider's top end, its lowest
// position, is the highest gain.
TEST_F(SettingsWindow, EveryRowHasASliderWithItsRangeAndStepsThatReachesItsEnds) {
  WhileOpen([&](frmFXOpts& form) {
    std::set<std::string> rows;
    for (QSlider* slider : form.findChildren<QSlider*>()) {
      const std::string name = slider->objectName().toStdString();
      const auto parameter = slider->property(frmFXOpts::kParameterProperty).toString();
      ASSERT_FALSE(parameter.isEmpty()) << name;
      // The slider carries the name of its table row as a dynamic property, which ties the two
      // together without a second list here. The check for an empty name comes first so that the
      // lookup gets a real one.
      const EffectParameter& row = EffectParameterTable::Named(parameter.toStdString());
      rows.insert(row.name);
      // Band sliders hold the negated gain, so their limits are negated back before they are
      // compared with the row.
      const int sign = row.PerBand() ? -1 : 1;
      // The band number is what follows the five letters of "sldEQ": "sldEQ6" gives 6. Other rows
      // have a single value and use 0.
      const std::int32_t band = row.PerBand() ? slider->objectName().mid(5).toInt() : 0;
      // Negating swaps the two ends, -12 and 12 becoming 12 and -12, so minmax puts both pairs in
      // ascending order first.
      EXPECT_EQ(std::minmax(sign * slider->minimum(), sign * slider->maximum()),
                std::minmax(row.LowestPosition(), row.HighestPosition()))
          << name;
      EXPECT_EQ(slider->pageStep(), row.pageStep) << name;
      EXPECT_EQ(slider->singleStep(), 1) << name;
      // triggerAction moves the slider as a user's action does, and the chain is read at once: the
      // window must pass the value on during the call.
      slider->triggerAction(QAbstractSlider::SliderToMinimum);
      // The cast rounds the table's bound to the chain's float, so that a bound such as 0.9
      // compares equal.
      EXPECT_EQ(row.get(dsp_, band), static_cast<float>(row.PerBand() ? row.max : row.min)) << name;
      slider->triggerAction(QAbstractSlider::SliderToMaximum);
      EXPECT_EQ(row.get(dsp_, band), static_cast<float>(row.PerBand() ? row.min : row.max)) << name;
    }
    // The set keeps each row name once, so the seven band sliders add one name between them. A
    // table row without a slider makes this count fall short.
    EXPECT_EQ(rows.size(), EffectParameterTable::Rows().size());
    EXPECT_EQ(form.findChildren<QSlider*>().size(), 9 + 7);
  });
}

// A twip is 1/1440 inch, so at 96 dots per inch 15 twips make one pixel.
TEST_F(SettingsWindow, ControlsSitWhereTheirTwipsPutThemAt96Dpi) {
  // geometry() counts from the parent's corner. picReverb and picAmpl have the same rectangle:
  // pages lie on top of each other and visibility chooses between them. The band sliders follow
  // from the first one and the spacing, sldEQ6 standing at 24 + 6 * 55 = 354.
  const struct {
    const char* name;
    QRect rect; // twips / 15, rounded; band sliders 55 pixels apart from 6225 / 7 - 525 twips
  } cases[] = {
      {"strip", {6, 7, 427, 236}},          {"picReverb", {13, 32, 415, 206}},
      {"picAmpl", {13, 32, 415, 206}},      {"sldReverbLen", {118, 26, 241, 27}},
      {"sldReverbAmp", {118, 78, 241, 27}}, {"lblReverbFactor", {52, 79, 61, 13}},
      {"sldShDry", {102, 17, 275, 18}},     {"lblShDry", {18, 17, 37, 13}},
      {"sldShFreq", {102, 122, 275, 18}},   {"lblShFreq", {18, 122, 79, 13}},
      {"picEQAmp", {129, 15, 181, 23}},     {"sldEQ0", {24, 55, 35, 101}},
      {"sldEQ1", {79, 55, 35, 101}},        {"sldEQ6", {354, 55, 35, 101}},
      {"sldAmplDB", {104, 35, 246, 26}},    {"lblAmplBy", {39, 35, 56, 16}},
  };
  WhileOpen([&](frmFXOpts& form) {
    for (const auto& c : cases)
      EXPECT_EQ(Control(form, c.name)->geometry(), c.rect) << c.name;
    // Band captions stand under their sliders, centred within a pixel.
    for (int i = 0; i < 7; ++i) {
      // right() is the last pixel inside a QRect, not the one after it. Both centres are taken the
      // same way, so the convention cancels out: sldEQ0 covers 24 to 58 and has its centre at 41.
      const QRect slider = Slider(form, QString("sldEQ%1").arg(i))->geometry();
      const QRect caption = Control(form, QString("lblEQID%1").arg(i))->geometry();
      EXPECT_EQ(caption.top(), 155) << i;
      EXPECT_NEAR((caption.left() + caption.right()) / 2.0, (slider.left() + slider.right()) / 2.0,
                  1.5)
          << i;
    }
  });
}

TEST_F(SettingsWindow, TheTabStripShowsThePageOfTheSelectedTab) {
  WhileOpen([&](frmFXOpts& form) {
    QTabBar* bar = Control<QTabWidget>(form, "strip")->tabBar();
    // Starts away from tab 0, which is already selected on opening, so that every click has to
    // change the page, and ends by going back to it.
    for (int i : {2, 1, 3, 0}) {
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
      std::vector<bool> expected(4, false);
      expected[static_cast<std::size_t>(i)] = true;
      EXPECT_EQ(Visible(form), expected) << i;
    }
  });
}

TEST_F(SettingsWindow, OpeningNeitherCutsTheEchoNorRestartsTheSweep) {
  // Two chains in the same state; only one of them is shown in the window.
  clsDSP& shown = dsp_;
  // Echo and phase shift carry state from one block to the next, which a needless write to the
  // chain could reset.
  shown.SetEffectsUsed(clsDSP::EffectEcho | clsDSP::EffectPhaseShift | clsDSP::EffectEqualizer);
  shown.SetEqualizerBandGainDB(2, 6);
  // Copied after the setup and before any sound, so both chains start out equal and the window is
  // the sole difference between them.
  clsDSP alone = shown;
  // 2560 stereo frames with a single click in the first sample. Whatever sounds in the silent
  // block after it can come only from state kept inside the chain.
  std::vector<std::int16_t> block(5120, 0);
  block[0] = 20000;
  auto a = block, b = block;
  shown.ProcessSamples(a);
  alone.ProcessSamples(b);
  // The empty body moves nothing, so any change to the chain would come from opening or closing
  // the window itself.
  WhileOpen([](frmFXOpts&) {});
  std::vector<std::int16_t> silenceA(5120, 0), silenceB(5120, 0);
  shown.ProcessSamples(silenceA);
  alone.ProcessSamples(silenceB);
  EXPECT_EQ(silenceA, silenceB);
  EXPECT_NE(silenceA, std::vector<std::int16_t>(5120, 0)); // the echo still sounds
}

TEST_F(SettingsWindow, EveryKindOfMoveSetsTheChainUpToTheEndsOfEachRange) {
  // The ways to move a slider: a key, or a click on the track near its right end.
  enum How { Home, End, PageUp, Right, TrackClick };
  // The cases share one window and run in order, each starting where the last move of that slider
  // left it. sldShWet goes Home to -10, then a page of 5 up to -5, which is -0.5. sldShSwpRate
  // starts at 10, and the click on the track pages it to 15, which is 1.5.
  const struct {
    const char* slider;
    How how;
    std::function<bool(const clsDSP&)> check;
  } cases[] = {
      {"sldReverbAmp", End, [](const clsDSP& d) { return d.EchoAmp() == 0.9f; }},
      {"sldReverbAmp", Home, [](const clsDSP& d) { return d.EchoAmp() == 0.1f; }},
      {"sldReverbLen", Home, [](const clsDSP& d) { return d.EchoLength() == 1; }},
      {"sldReverbLen", End, [](const clsDSP& d) { return d.EchoLength() == 1000; }},
      {"sldShDry", Home, [](const clsDSP& d) { return d.PhaseShiftDry() == -1.0f; }},
      // Wet starts at its end: its page step is checked from the other end, where it moves.
      {"sldShWet", Home, [](const clsDSP& d) { return d.PhaseShiftWet() == -1.0f; }},
      {"sldShWet", PageUp, [](const clsDSP& d) { return d.PhaseShiftWet() == -0.5f; }},
      {"sldShFb", Home, [](const clsDSP& d) { return d.PhaseShiftFeedback() == -0.9f; }},
      {"sldShFb", End, [](const clsDSP& d) { return d.PhaseShiftFeedback() == 0.9f; }},
      {"sldShSwpRate", TrackClick, [](const clsDSP& d) { return d.PhaseShiftSweepRate() == 1.5f; }},
      {"sldShSwpRate", Home, [](const clsDSP& d) { return d.PhaseShiftSweepRate() == 0.1f; }},
      {"sldShSwpRange", Right, [](const clsDSP& d) { return d.PhaseShiftSweepRange() == 4.1f; }},
      {"sldShSwpRange", End, [](const clsDSP& d) { return d.PhaseShiftSweepRange() == 6.0f; }},
      {"sldShFreq", Home, [](const clsDSP& d) { return d.PhaseShiftFrequency() == -10.0f; }},
      {"sldShFreq", End, [](const clsDSP& d) { return d.PhaseShiftFrequency() == 150.0f; }},
      {"sldAmplDB", Home, [](const clsDSP& d) { return d.AmplifyDB() == -12; }},
      {"sldAmplDB", End, [](const clsDSP& d) { return d.AmplifyDB() == 12; }},
  };
  WhileOpen([&](frmFXOpts& form) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[i];
      QSlider* slider = Slider(form, c.slider);
      // The page must show for its slider to take the keyboard and the mouse.
      auto* strip = Control<QTabWidget>(form, "strip");
      for (int t = 0; t < 4; ++t)
        if (Control(form, kPages[t])->isAncestorOf(slider)) strip->setCurrentIndex(t);
      slider->setFocus();
      switch (c.how) {
      case Home:
        QTest::keyClick(slider, Qt::Key_Home);
        break;
      case End:
        QTest::keyClick(slider, Qt::Key_End);
        break;
      case PageUp:
        QTest::keyClick(slider, Qt::Key_PageUp);
        break;
      case Right:
        QTest::keyClick(slider, Qt::Key_Right);
        break;
      case TrackClick:
        // Three pixels from the right edge is beyond the thumb, so the click lands on the track
        // and not on the thumb.
        QTest::mouseClick(slider, Qt::LeftButton, {},
                          QPoint(slider->width() - 3, slider->height() / 2));
        break;
      }
      EXPECT_TRUE(c.check(dsp_)) << c.slider << " case " << i << " at " << slider->value();
    }
    // The last case left the slider at its top end. The two labels show that the text follows both
    // key presses and direct actions.
    EXPECT_EQ(Control<QLabel>(form, "lblAmplDB")->text(), "12 dB");
    Slider(form, "sldAmplDB")->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(Control<QLabel>(form, "lblAmplDB")->text(), "-12 dB");
  });
}

TEST_F(SettingsWindow, DraggingTheThumbSetsTheChainWhileItMoves) {
  WhileOpen([&](frmFXOpts& form) {
    QSlider* slider = Slider(form, "sldReverbLen");
    // The press must hit the thumb, since one beside it would page the slider instead of starting
    // a drag.
    const QPoint from = HandleCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    QTest::mouseMove(slider, QPoint(slider->width() - 1, from.y()));
    EXPECT_TRUE(slider->isSliderDown());
    // The slider started at 100, so the move alone has changed the chain. With tracking switched
    // off, a QSlider would report the value only on release.
    EXPECT_EQ(dsp_.EchoLength(), 1000); // before the button is let go
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, from.y()));
    EXPECT_EQ(dsp_.EchoLength(), 1000);
  });
}

TEST_F(SettingsWindow, ReopeningShowsTheValuesSet) {
  WhileOpen([&](frmFXOpts& form) {
    Slider(form, "sldReverbLen")->setValue(250);
    Slider(form, "sldShFreq")->setValue(-3);
    // Position 7 is 0.7 in the chain, and the nearest float lies just below that. Turning it back
    // into a position has to round, as cutting off 6.9999999 would show 6.
    Slider(form, "sldShSwpRate")->setValue(7);
    Slider(form, "sldAmplDB")->setValue(-4);
    Slider(form, "sldEQ5")->setValue(8);
  });
  EXPECT_EQ(dsp_.EchoLength(), 250);
  // The band slider's 8 is a cut of 8 dB.
  EXPECT_EQ(dsp_.EqualizerBandGainDB(5), -8.0f);
  // This is a second window object, so these positions can have come only from the chain.
  WhileOpen([&](frmFXOpts& form) {
    EXPECT_EQ(Slider(form, "sldReverbLen")->value(), 250);
    EXPECT_EQ(Slider(form, "sldShFreq")->value(), -3);
    EXPECT_EQ(Slider(form, "sldShSwpRate")->value(), 7);
    EXPECT_EQ(Slider(form, "sldAmplDB")->value(), -4);
    EXPECT_EQ(Control<QLabel>(form, "lblAmplDB")->text(), "-4 dB");
    EXPECT_EQ(Slider(form, "sldEQ5")->value(), 8);
    EXPECT_EQ(Control<QTabWidget>(form, "strip")->currentIndex(), 0);
  });
}

TEST_F(SettingsWindow, BandCaptionsFollowTheFrequenciesTheChainDesigns) {
  // The captions rise from 80 Hz by a nearly constant ratio, 191 / 80 and 455 / 191 both being
  // about 2.4 at 44100 Hz, up to about a third of the rate: 8000 / 3 = 2667 reads "2.7 kHz". Below
  // 1000 they are whole hertz, then kilohertz with one decimal, and "15 kHz" has none.
  const struct {
    std::int32_t rate;
    std::vector<QString> captions;
  } cases[] = {
      {44100, {"80 Hz", "191 Hz", "455 Hz", "1.1 kHz", "2.6 kHz", "6.2 kHz", "15 kHz"}},
      // Whole kHz would read "1 kHz" twice here.
      {11025, {"80 Hz", "151 Hz", "287 Hz", "542 Hz", "1.0 kHz", "1.9 kHz", "3.7 kHz"}},
      {8000, {"80 Hz", "144 Hz", "257 Hz", "462 Hz", "829 Hz", "1.5 kHz", "2.7 kHz"}},
  };
  for (const auto& c : cases) {
    // Set before the window opens, so that its captions are made from this rate.
    dsp_.Setsamplerate(c.rate);
    WhileOpen([&](frmFXOpts& form) {
      for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Control<QLabel>(form, QString("lblEQID%1").arg(i))->text(),
                  c.captions[static_cast<std::size_t>(i)])
            << c.rate << " band " << i;
    });
  }
}

TEST_F(SettingsWindow, BandSlidersSetTheirGainAndRedrawTheCurve) {
  WhileOpen([&](frmFXOpts& form) {
    Control<QTabWidget>(form, "strip")->setCurrentIndex(2);
    auto* picture = Control<platform::PictureBox>(form, "picEQAmp");
    // Column 92 is band 3's grid line, 20 + 3 * 24, and row 0 is where the curve arrives at the
    // full boost of 12 dB. A flat curve leaves it empty.
    EXPECT_EQ(picture->Pixel(92, 0), EqualizerCurve::kBackColor);
    EXPECT_NE(picture->Pixel(92, 9), EqualizerCurve::kBackColor); // the flat curve

    QSlider* band3 = Slider(form, "sldEQ3");
    band3->setFocus();
    QTest::keyClick(band3, Qt::Key_Home); // the top end
    EXPECT_EQ(band3->value(), -12);
    EXPECT_EQ(dsp_.EqualizerBandGainDB(3), 12.0f);
    EXPECT_EQ(picture->Pixel(92, 0), EqualizerCurve::kBoostColor);

    QSlider* band1 = Slider(form, "sldEQ1");
    band1->setFocus();
    QTest::keyClick(band1, Qt::Key_Up); // the thumb moves up: one decibel more
    EXPECT_EQ(band1->value(), -1);
    EXPECT_EQ(dsp_.EqualizerBandGainDB(1), 1.0f);
    // Rows count downwards, so a smaller y is a higher thumb. Band 0 was not touched and serves as
    // the mark for 0 dB.
    EXPECT_LT(HandleCentre(band1).y(), HandleCentre(Slider(form, "sldEQ0")).y());
  });
}

TEST_F(SettingsWindow, ARightClickPutsABandBackToZero) {
  dsp_.SetEqualizerBandGainDB(2, -5);
  dsp_.SetEqualizerBandGainDB(4, 0);
  WhileOpen([&](frmFXOpts& form) {
    Control<QTabWidget>(form, "strip")->setCurrentIndex(2);
    auto* picture = Control<platform::PictureBox>(form, "picEQAmp");
    QSlider* band2 = Slider(form, "sldEQ2");
    // The chain's -5 dB shows as position +5, below the middle.
    EXPECT_EQ(band2->value(), 5);
    // Columns 68 and 44 are the grid lines of bands 2 and 1. Band 1 is flat and keeps the curve on
    // row 9, while band 2's cut takes it lower.
    EXPECT_NE(picture->Pixel(68, 9), picture->Pixel(44, 9)); // the cut bends the curve
    // The click is near the top of the slider, far from the middle, so a thumb that simply jumped
    // to the pointer would not end at 0.
    QTest::mouseClick(band2, Qt::RightButton, {}, QPoint(band2->width() / 2, 5));
    EXPECT_EQ(band2->value(), 0);
    EXPECT_EQ(dsp_.EqualizerBandGainDB(2), 0.0f);
    EXPECT_EQ(picture->Pixel(68, 9), picture->Pixel(44, 9)); // flat again
    for (int y = 10; y < 19; ++y)
      EXPECT_NE(picture->Pixel(68, y), EqualizerCurve::kBoostColor);
  });
}

TEST_F(SettingsWindow, EscapeLeavesTheWindowOpen) {
  WhileOpen([&](frmFXOpts& form) {
    // Qt's dialogs close on Escape by default. The key goes to the window first and then to a
    // focused slider, because a key that a child ignores is passed up to its parent.
    QTest::keyClick(&form, Qt::Key_Escape);
    QSlider* slider = Slider(form, "sldReverbLen");
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Escape);
    // Lets any close that was only queued take effect before the window is checked.
    QApplication::processEvents();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &form);
  });
}

} // namespace
} // namespace corbelle
