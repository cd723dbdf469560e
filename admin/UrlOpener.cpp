/*
 * Routes every open request through a replaceable handler held in a function-local static. When no
 * handler is installed, it falls back to the desktop service.
 */
#include "admin/UrlOpener.h"

#include <QDesktopServices>

namespace UrlOpener {

namespace {
std::function<void(const QUrl&)>& installed() {
    // Created on first use, so install() and open() both work without any earlier set-up.
    static std::function<void(const QUrl&)> handler;
    return handler;
}
} // namespace

void open(const QUrl& url) {
    if (installed())
        installed()(url);
    else
        QDesktopServices::openUrl(url);
}

void install(std::function<void(const QUrl&)> handler) {
    installed() = std::move(handler);
}

} // namespace UrlOpener
