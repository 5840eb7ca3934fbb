#include "platform/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <future>
#include <memory>

namespace platform {

bool IsGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

bool RunOnGuiThread(const std::function<void()>& work) {
  if (IsGuiThread()) {
    work();
    return true;
  }
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QCoreApplication::closingDown()) return false;
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  QMetaObject::invokeMethod(
      app,
      [work, done] {
        work();
        done->set_value();
      },
      Qt::QueuedConnection);
  // The GUI thread may end its loop without serving the call.
  while (finished.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) return false;
  return true;
}

}  // namespace platform
