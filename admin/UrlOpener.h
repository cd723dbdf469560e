#pragma once

#include <QUrl>
#include <functional>

// Asks the desktop to open a document or a web address; the outcome is not reported.
namespace UrlOpener {
void open(const QUrl& url);
// Replaces what opening does (tests); an empty function restores the desktop's handler.
void install(std::function<void(const QUrl&)> handler);
} // namespace UrlOpener
