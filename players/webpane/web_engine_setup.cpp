#include "players/webpane/web_engine_setup.h"

#include <QCoreApplication>
#include <QWebEngineUrlScheme>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace webhost {

void PrepareWebEngine(const char* who) {
  // The engine shares its GL context with the application's, which it
  // must be told before the application object exists.
  if (!QCoreApplication::instance()) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (QWebEngineUrlScheme::schemeByName(kFlashScheme).name().isEmpty()) {
    QWebEngineUrlScheme scheme(kFlashScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
  }
  if (geteuid() != 0) return;
  const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (std::getenv("QTWEBENGINE_DISABLE_SANDBOX") || (flags && std::strstr(flags, "--no-sandbox"))) return;
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  std::fprintf(stderr, "%s: running as root, the web engine's sandbox is turned off (QTWEBENGINE_DISABLE_SANDBOX=1)\n",
               who);
}

bool IsAllowedScheme(const char* scheme) {
  for (const char* allowed : {"http", "https", "file", "about"})
    if (strcasecmp(scheme, allowed) == 0) return true;
  return false;
}

}  // namespace webhost
