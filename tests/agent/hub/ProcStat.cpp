/*
 * Reads a Linux process's accumulated CPU time from /proc/PID/stat and its resident memory from
 * /proc/PID/status into a ProcSample, and turns two samples into a CPU percentage; a field stays
 * -1 when its file cannot be read or parsed.
 */
#include "ProcStat.h"

#include <QFile>
#include <QList>
#include <unistd.h>

ProcSample sampleProcess(qint64 pid) {
    ProcSample sample;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return sample;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces and brackets; the fields after its last ')' are plain.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // After the ')' the first field is the state, so utime and stime, fields 14 and 15 of the
    // whole line, sit at indexes 11 and 12 here.
    if (fields.size() < 13)
        return sample;
    const qint64 ticksPerSecond = sysconf(_SC_CLK_TCK);
    // Clock ticks become milliseconds: 250 ticks at 100 ticks per second give 2500 ms.
    sample.cpuMs = (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / ticksPerSecond;

    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& entry : status.readAll().split('\n'))
            if (entry.startsWith("VmRSS:"))
                sample.rssKb = entry.mid(6).trimmed().split(' ').first().toLongLong();
    return sample;
}

double cpuPercent(const ProcSample& before, const ProcSample& after, qint64 wallMs) {
    if (before.cpuMs < 0 || after.cpuMs < 0 || wallMs <= 0)
        return -1;
    // Example: 300 ms of CPU over a 1000 ms wall window gives 30; above 100 means more than one
    // core was busy, and -1 marks an unusable sample or window.
    return 100.0 * double(after.cpuMs - before.cpuMs) / double(wallMs);
}
