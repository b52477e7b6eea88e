#include "support/WhileModal.h"

#include <QApplication>
#include <QTimer>

#include <exception>
#include <stdexcept>

namespace corbelle::test {

void WhileModal(const std::function<void()>& open, const std::function<void(QWidget&)>& body) {
  bool ran = false;
  std::exception_ptr failure;
  // Polled rather than posted once: open() may show its window only after events of its own. The
  // timer ends with this call, so body never runs in a loop that comes later.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr || ran) return;
    ran = true;
    poll.stop();
    try {
      body(*window);
    } catch (...) {
      failure = std::current_exception();
    }
    window->close();
  });
  poll.start();
  open();
  poll.stop();
  if (failure) std::rethrow_exception(failure);
  if (!ran) throw std::runtime_error("no modal window opened");
}

} // namespace corbelle::test
