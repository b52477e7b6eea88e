#pragma once

#include <QWidget>

#include <functional>

namespace corbelle::test {

// Calls open(), which runs a modal window's own event loop, and runs body on that window from
// inside the loop (as a user's actions run), then closes the window so that open() returns.
// Whatever ends body early (a failed ASSERT, an exception such as a missing control's) closes the
// window first: a failing test fails at once instead of waiting on a window nobody closes. An
// exception from body is thrown again once open() has returned; so is one when open() returns
// without having opened a modal window.
void WhileModal(const std::function<void()>& open, const std::function<void(QWidget&)>& body);

} // namespace corbelle::test
