// The till's start-up on a shop folder, in a process of its own as another till would be. Prints
// what the owner would see, one line each: every message box's text (line breaks as "|"), then
// "window" when a window opened. With --hold it keeps running, holding the shop, until killed.
//   quillmere-startup-probe SHOP_FOLDER [--hold]
#include "shell/StartUp.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/WindowTesting.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    ScriptedMessageBoxes boxes;
    EndRecorder ends;
    StartUp startUp(args.at(1));
    const bool opened = startUp.Main();
    for (const ScriptedMessageBoxes::Shown& box : boxes.shown)
        std::printf("%s\n", qPrintable(QString(box.text).replace(QLatin1Char('\n'), '|')));
    if (opened)
        std::printf("window\n");
    std::fflush(stdout);
    if (opened && args.contains(QStringLiteral("--hold")))
        return app.exec();
    return opened ? 0 : 1;
}
