#pragma once

#include "tests/support/ShopTest.h"

#include <QAbstractItemView>
#include <QStandardItemModel>
#include <QString>
#include <QWidget>
#include <source_location>
#include <type_traits>

// Base of a window test: finds a window's controls by object name, and after each test function
// deletes every window it left, then its shop.
class WindowTest : public ShopTest {
    Q_OBJECT

public:
    // The control of type T named `name` inside `window`. When there is none, the current test
    // function fails, naming the control, and acts on from there on a hidden stand-in of type T:
    // its later checks fail or pass harmlessly, its waits end at once, and the functions after it
    // run as usual. (An exception cannot stop the function: this Qt Test ends the whole run on
    // one.)
    template <typename T = QWidget>
    static T* child(const QWidget* window, const QString& name,
                    std::source_location asked = std::source_location::current()) {
        static_assert(std::is_default_constructible_v<T>, "ask for the control's concrete class");
        if (window) {
            if (T* found = window->findChild<T*>(name))
                return found;
        }
        reportMissing(window, name, T::staticMetaObject.className(), asked);
        // Without a parent it is a window of its own, deleted with the others after the function.
        auto* standIn = new T;
        // Item widgets bring their own model; a bare view gets an empty one.
        if constexpr (std::is_base_of_v<QAbstractItemView, T>) {
            auto* view = static_cast<QAbstractItemView*>(standIn);
            if (!view->model())
                view->setModel(new QStandardItemModel(standIn));
        }
        return standIn;
    }

protected slots:
    // Deletes every window, then closes the shop. A test class with a cleanup() of its own calls
    // this one from it.
    void cleanup();

private:
    static void reportMissing(const QWidget* window, const QString& name, const char* type,
                              const std::source_location& asked);
};
