#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <stdexcept>

// A file that could not be written (a full disk, a device gone); the text says why.
class ExportFailure : public std::runtime_error {
public:
    explicit ExportFailure(const QString& reason)
        : std::runtime_error(reason.toStdString()), reason_(reason) {}
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

// What a long export reports its progress to, and the flag that stops it, checked per row or
// page: a writer that sees it set returns at once, its output unfinished.
struct ExportControl {
    const std::atomic_bool* cancel = nullptr;
    std::function<void(qint64 done, qint64 total)> progress;

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    void report(qint64 done, qint64 total) const {
        if (progress)
            progress(done, total);
    }
};
