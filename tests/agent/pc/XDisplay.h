#pragma once
// A private X server for a test: Xvfb on the first free display from :75 to :84, stopped with
// the object.
#include <QProcess>
#include <QString>
#include <optional>

class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool isRunning() const { return server.state() == QProcess::Running && !name.isEmpty(); }
    QString display() const { return name; }

    // Runs an X client (xdotool, xwininfo) on this display; its output, none when it failed.
    std::optional<QByteArray> run(const QString& program, const QStringList& arguments) const;
    // The names of the root's children, topmost first, as `xwininfo -root -tree` lists them.
    QStringList windowsTopFirst() const;

private:
    QProcess server;
    QString name;
};

// True when every named program is on PATH.
bool haveTools(const QStringList& programs);
