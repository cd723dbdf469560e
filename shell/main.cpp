#include "shell/AppExit.h"
#include "shell/StartUp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quillmere"));
    app.setQuitOnLastWindowClosed(false);

    StartUp startUp(QCoreApplication::applicationDirPath());
    if (!startUp.Main() || AppExit::requested())
        return 1;
    return app.exec();
}
