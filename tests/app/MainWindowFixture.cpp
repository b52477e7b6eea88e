#include "MainWindowFixture.h"

namespace corbelle::testing {

void MainWindowFixture::SetUp() {
  AppFixture::SetUp();
  BeforeTheWindow();
  form_ = std::make_unique<Form1>(MakeServices());
}

// The window goes before the fakes it holds.
void MainWindowFixture::TearDown() {
  form_.reset();
  AppFixture::TearDown();
}

} // namespace corbelle::testing
