/*
 * Spreads calls over several network managers, adding one when the others are full and deleting
 * them once no call is left. acquire() counts a call in and returns a Slot; releasing the Slot
 * counts it out through letGo(), and the last one out queues releaseIdle(). The lane owns the
 * shared state and slots refer to it weakly. Nothing is locked, so everything must run on the
 * owner's thread.
 */
#include "FanOutLane.h"

#include <QNetworkAccessManager>
#include <QTimer>

struct FanOutLane::Slot::State {
    struct Entry {
        QPointer<QNetworkAccessManager> manager;
        int calls = 0;
    };
    QPointer<QObject> owner;
    std::function<void(QNetworkAccessManager *)> configure;
    QList<Entry> entries;
    int calls = 0;
    bool releaseQueued = false;

    static void letGo(const std::shared_ptr<State> &lane, QNetworkAccessManager *manager);
    void releaseIdle();
};

void FanOutLane::Slot::State::letGo(const std::shared_ptr<State> &lane, QNetworkAccessManager *manager)
{
    State &s = *lane;
    for (Entry &entry : s.entries) {
        if (entry.manager == manager) {
            --entry.calls;
            break;
        }
    }
    if (--s.calls > 0 || s.releaseQueued || !s.owner)
        return;
    // Not at once: a call that ends inside a reply's signal is still running in its
    // manager, and a flow that starts its next search at once keeps the connections.
    s.releaseQueued = true;
    // The owner as context drops the timer if the owner goes first, and the weak pointer keeps a
    // waiting timer from prolonging the lane's state.
    QTimer::singleShot(0, s.owner, [weak = std::weak_ptr<State>(lane)] {
        if (const std::shared_ptr<State> state = weak.lock())
            state->releaseIdle();
    });
}

void FanOutLane::Slot::State::releaseIdle()
{
    // Cleared before the check, so that the next time the calls run out a release can be queued
    // again.
    releaseQueued = false;
    if (calls > 0)
        return;
    // The list is emptied first, so acquire() cannot hand out a manager that is waiting for
    // deletion.
    for (const Entry &entry : std::exchange(entries, {}))
        if (entry.manager)
            entry.manager->deleteLater();
}

FanOutLane::FanOutLane(QObject *owner, std::function<void(QNetworkAccessManager *)> configure)
    : m_state(std::make_shared<Slot::State>())
{
    m_state->owner = owner;
    m_state->configure = std::move(configure);
}

FanOutLane::~FanOutLane() = default;

FanOutLane::Slot FanOutLane::acquire()
{
    Slot::State &s = *m_state;
    s.entries.removeIf([](const Slot::State::Entry &e) { return !e.manager; });
    Slot::State::Entry *chosen = nullptr;
    for (Slot::State::Entry &entry : s.entries) {
        if (entry.calls < connectionsPerManager) {
            chosen = &entry;
            break;
        }
    }
    if (!chosen && s.entries.size() < maxManagers) {
        // The owner is the parent and deletes any manager still alive when it goes.
        auto *manager = new QNetworkAccessManager(s.owner);
        if (s.configure)
            s.configure(manager);
        s.entries.append({manager, 0});
        // Taken after the append, which may move the entries in memory.
        chosen = &s.entries.last();
    }
    // With every manager full, the least loaded takes the extra call: loads of 9, 7 and 7 pick the
    // second.
    if (!chosen) {
        chosen = &s.entries.first();
        for (Slot::State::Entry &entry : s.entries)
            if (entry.calls < chosen->calls)
                chosen = &entry;
    }
    ++chosen->calls;
    ++s.calls;
    return Slot(m_state, chosen->manager);
}

int FanOutLane::managerCount() const
{
    int count = 0;
    // Entries of destroyed managers stay until the next acquire(), so they are skipped.
    for (const Slot::State::Entry &entry : m_state->entries)
        count += entry.manager ? 1 : 0;
    return count;
}

int FanOutLane::callsInFlight() const
{
    return m_state->calls;
}

FanOutLane::Slot::Slot(Slot &&other) noexcept
    : m_lane(std::move(other.m_lane)), m_manager(std::exchange(other.m_manager, nullptr))
{
}

FanOutLane::Slot &FanOutLane::Slot::operator=(Slot &&other) noexcept
{
    if (this != &other) {
        // Gives back the place held so far before taking over the other one.
        release();
        m_lane = std::move(other.m_lane);
        m_manager = std::exchange(other.m_manager, nullptr);
    }
    return *this;
}

FanOutLane::Slot::~Slot()
{
    release();
}

void FanOutLane::Slot::release()
{
    // An empty or moved-from slot has nothing to give back, so a call is counted out only once.
    if (!m_manager)
        return;
    if (const std::shared_ptr<State> lane = m_lane.lock())
        State::letGo(lane, m_manager);
    m_manager = nullptr;
    m_lane.reset();
}
