/*
 * Measures the wall time between a Scope's construction and destruction (for Gui also the CPU
 * time) and adds it to process-wide atomic totals, which take() reads and zeroes. A per-thread
 * depth lets only the outermost scope on a thread read the clocks, so a Sync scope inside a Gui
 * one counts as Gui.
 */
#include "ImageTiming.h"

#include <atomic>
#include <ctime>

namespace quorlin::imagetiming {

namespace {
std::atomic<bool> g_enabled{false};
std::atomic<qint64> g_gui{0};
std::atomic<qint64> g_sync{0};
thread_local int t_depth = 0;

std::atomic<qint64> g_guiCpu{0};

qint64 nowNs(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
} // namespace

void setEnabled(bool on)
{
    g_enabled.store(on, std::memory_order_relaxed);
}

Account take()
{
    return {g_gui.exchange(0, std::memory_order_relaxed), g_sync.exchange(0, std::memory_order_relaxed),
            g_guiCpu.exchange(0, std::memory_order_relaxed)};
}

Scope::Scope(Kind kind) : m_kind(kind)
{
    if (!g_enabled.load(std::memory_order_relaxed))
        return;
    if (t_depth++ == 0) {
        m_start = nowNs(CLOCK_MONOTONIC);
        m_cpuStart = nowNs(CLOCK_THREAD_CPUTIME_ID);
    } else
        m_start = -2; // nested: counted by the outer scope
}

Scope::~Scope()
{
    // Still -1 when accounting was off at construction: the depth was not raised then, so it must
    // not be lowered now.
    if (m_start == -1)
        return;
    --t_depth;
    if (m_start < 0)
        return;
    (m_kind == Gui ? g_gui : g_sync).fetch_add(nowNs(CLOCK_MONOTONIC) - m_start, std::memory_order_relaxed);
    if (m_kind == Gui)
        g_guiCpu.fetch_add(nowNs(CLOCK_THREAD_CPUTIME_ID) - m_cpuStart, std::memory_order_relaxed);
}

} // namespace quorlin::imagetiming
