#pragma once

#include "AppFixture.h"
#include "support/Control.h"

#include <memory>

namespace corbelle::testing {

// The main window built on AppFixture's fakes, for the tests that work its controls. A fixture
// that must set the fakes up before the window reads them does so in BeforeTheWindow().
class MainWindowFixture : public AppFixture {
protected:
  void SetUp() override;
  void TearDown() override;
  virtual void BeforeTheWindow() {}

  // The window's control of that name; a missing one ends the test with "no control <name>".
  template <typename W = QWidget> W* Control(const char* name) {
    return test::Control<W>(*form_, name);
  }

  std::unique_ptr<Form1> form_;
};

} // namespace corbelle::testing
