#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QTimer;

// Thins a flood of changes out: the first change of a kind after a quiet spell goes out at once,
// and the rest of its burst goes out as one change at the end of each hold period, so that every
// burst ends with a change sent after its last one arrived.
class ChangeBursts : public QObject {
    Q_OBJECT
public:
    // At most one change of a kind per holdMs, plus the first.
    explicit ChangeBursts(int holdMs, QObject* parent = nullptr);

    void add(const QString& kind);

signals:
    void changed(const QString& kind);

private:
    struct Kind {
        QTimer* hold = nullptr;
        bool pending = false;
    };
    void holdEnded(const QString& kind);

    int holdMs_;
    QHash<QString, Kind> kinds_;
};
