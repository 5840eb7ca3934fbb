#pragma once
// What the web tests share: waiting with the window layer running, the web
// view behind a browser element's window, its picture, and small HTML
// files of one colour.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWebEngineView>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/window/user.h"
#include "platform/window/window.h"

namespace webtest {

// Polls until the condition holds or the time is up, letting Qt and the
// window layer work in between.
inline bool WaitFor(const std::function<bool()>& done, int maxMs = 15000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > maxMs) return false;
    platform::ProcessPendingMessages(20);
  }
  return true;
}

// The web view inside a browser view window (the element's window).
inline QWebEngineView* ViewOf(HWND element) {
  TWindow* window = platform::WindowFromHandle(element);
  if (!window) return nullptr;
  for (TWindow* child : window->Children())
    if (auto* view = qobject_cast<QWebEngineView*>(child->Widget())) return view;
  return nullptr;
}

inline QImage Picture(QWidget* widget) { return widget ? widget->grab().toImage() : QImage(); }

inline bool Shows(QWidget* widget, const QPoint& at, QRgb colour) {
  const QImage image = Picture(widget);
  return !image.isNull() && image.rect().contains(at) && (image.pixel(at) & 0xFFFFFF) == (colour & 0xFFFFFF);
}

// A page of one background colour; with a link, a block of the link's
// colour covering the page's top left 200 x 150 pixels leads to `link`.
inline void WriteHtml(const std::filesystem::path& file, const std::string& colour, const std::string& link = {}) {
  std::ofstream out(file);
  out << "<!DOCTYPE html><html><body style=\"margin:0;background:" << colour << "\">";
  if (!link.empty())
    out << "<a id=\"link\" href=\"" << link
        << "\" style=\"display:block;width:200px;height:150px;background:#ffff00\">Weiter</a>";
  out << "</body></html>";
}

}  // namespace webtest
