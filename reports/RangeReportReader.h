#pragma once

#include "reports/RangeReport.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

class Database;

// Reads range reports on a thread of its own, over its own connection to the shop, so the
// window never waits on the store. Only the latest request is answered: one asked for meanwhile
// makes the earlier one's answer moot, and it is dropped.
class RangeReportReader : public QObject {
    Q_OBJECT
public:
    // `shop`'s connection is never used, only opened again on the reader's thread.
    explicit RangeReportReader(const Database& shop, QObject* parent = nullptr);
    ~RangeReportReader() override;

    void request(const QDate& from, const QDate& to);

signals:
    void ready(const RangeReport& report);
    void failed(const QString& message);

private:
    class Worker;
    void answer(quint64 id, const RangeReport& report, const QString& failure);

    QThread thread_;
    Worker* worker_ = nullptr;
    std::shared_ptr<std::atomic<quint64>> latest_;
};
