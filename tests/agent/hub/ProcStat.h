#pragma once
// What a process costs, read from /proc: CPU time so far and resident memory.
#include <QtGlobal>

struct ProcSample {
    qint64 cpuMs = -1; // user + system; -1 when the process is gone
    qint64 rssKb = -1;
};

ProcSample sampleProcess(qint64 pid);

// CPU use between two samples taken wallMs apart, in percent of one core.
double cpuPercent(const ProcSample& before, const ProcSample& after, qint64 wallMs);
