#include "shell/LiveDesk.h"

#include "shell/frmQuillmere.h"
#include "store/ChangeListener.h"

#include <QCoreApplication>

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

} // namespace livedesk
