/*
 * Lets window tests fail clearly on a missing control and start each function without windows left
 * over. When child() finds nothing, reportMissing builds the message and fails the current
 * function at the caller's source location. cleanup deletes the windows before handing on to
 * ShopTest.
 */
#include "tests/support/WindowTest.h"

#include "tests/support/WindowTesting.h"

#include <QTest>

namespace {
QString describe(const QObject* object) {
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}
} // namespace

void WindowTest::reportMissing(const QWidget* window, const QString& name, const char* type,
                               const std::source_location& asked) {
    QString message;
    if (!window) {
        message = QStringLiteral("no window to find %1 \"%2\" in").arg(QLatin1String(type), name);
    } else if (const QObject* other = window->findChild<QObject*>(name)) {
        message = QStringLiteral("\"%1\" in %2 is a %3, not a %4")
                      .arg(name, describe(window), QLatin1String(other->metaObject()->className()),
                           QLatin1String(type));
    } else {
        message = QStringLiteral("no %1 named \"%2\" in %3")
                      .arg(QLatin1String(type), name, describe(window));
    }
    // The failure points at the test line that asked for the control, not at this file.
    QTest::qFail(qPrintable(message), asked.file_name(), int(asked.line()));
}

void WindowTest::cleanup() {
    deleteAllWindows();
    // Windows go first, since they may still use the shop's connection.
    ShopTest::cleanup();
}
