// Loaded into an installed program with LD_PRELOAD, so that a test sees which windows it shows
// without a hook in the program: every top-level window shown is written to the file that
// QUILLMERE_WINDOW_LOG names, one line each, "objectName<TAB>title", a message box's text after
// a further tab (line breaks as "|").
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QWidget>

namespace {

class WindowLog : public QObject {
public:
    WindowLog(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        const auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        QString line = window->objectName() + QLatin1Char('\t') + window->windowTitle();
        if (const auto* box = qobject_cast<const QMessageBox*>(window))
            line += QLatin1Char('\t') + QString(box->text()).replace(QLatin1Char('\n'), '|');
        QFile log(path_);
        if (log.open(QIODevice::Append))
            log.write((line + QLatin1Char('\n')).toUtf8());
        return false;
    }

private:
    QString path_;
};

void startLog() {
    const QString path = qEnvironmentVariable("QUILLMERE_WINDOW_LOG");
    if (!path.isEmpty())
        QCoreApplication::instance()->installEventFilter(
            new WindowLog(path, QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startLog)
