// A window that reports every key and button it receives on stdout, one line each, so a test can
// tell whether anything got past the lock.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

namespace {

class Probe : public QWidget {
public:
    Probe() {
        setWindowTitle("quillmere input probe");
        setGeometry(0, 0, 400, 300);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override { report("key", event->key()); }
    void mousePressEvent(QMouseEvent* event) override { report("button", int(event->button())); }
    void wheelEvent(QWheelEvent*) override { report("wheel", 0); }

private:
    void report(const char* kind, int what) {
        QTextStream(stdout) << kind << ' ' << what << Qt::endl;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Probe probe;
    probe.show();
    probe.activateWindow();
    QTextStream(stdout) << "ready " << probe.winId() << Qt::endl;
    // Asks for the focus again on request, as a customer's program would.
    QTimer focus;
    QObject::connect(&focus, &QTimer::timeout, &probe, [&probe] { probe.activateWindow(); });
    focus.start(500);
    return app.exec();
}
