#include "shell/LiveDesk.h"

#include "shell/frmQuillmere.h"
#include "store/ChangeListener.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Watches every object's events only until the desk shows, a few seconds after start-up.
class DeskWatch : public QObject {
public:
    explicit DeskWatch(ServerAddress address)
        : QObject(QCoreApplication::instance()), address_(std::move(address)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || done_)
            return false;
        if (auto* desk = qobject_cast<frmQuillmere*>(watched)) {
            done_ = true;
            livedesk::attach(address_, *desk);
            deleteLater();
        }
        return false;
    }

private:
    const ServerAddress address_;
    bool done_ = false;
};

} // namespace

namespace livedesk {

ChangeListener* attach(const ServerAddress& address, frmQuillmere& desk) {
    auto* listener = new ChangeListener(address, &desk);
    QObject::connect(listener, &ChangeListener::changed, &desk, &frmQuillmere::storeChanged);
    QObject::connect(listener, &ChangeListener::online, &desk, &frmQuillmere::showServerOnline);
    QObject::connect(listener, &ChangeListener::failed, &desk, &frmQuillmere::showServerProblem);
    // The thread ends before the application object goes, also if the desk outlives it.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, listener,
                     &ChangeListener::stop);
    listener->start();
    return listener;
}

void attachWhenShown(const ServerAddress& address) {
    new DeskWatch(address);
}

} // namespace livedesk
