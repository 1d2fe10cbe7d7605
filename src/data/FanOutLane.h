#pragma once

// Network managers for calls that go out together to one host, such as the search of every
// resource site at once: Qt 6.4 opens at most six HTTP/1.1 connections per host and manager
// (and cannot raise that), so the lane hands each call a manager with a connection to spare,
// making a new manager when all are busy, up to maxManagers. Beyond that, calls share the least
// busy manager and wait for one of its connections (their time limits start only once sent).
// When the last call has ended, the lane lets its managers go on the next turn of the event
// loop, which closes their idle connections.
//
// The owner configures each new manager the way it configures its own (configure()), and
// sends through it with its one send path; the lane only chooses the manager.

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QNetworkAccessManager;

class FanOutLane
{
public:
    static constexpr int connectionsPerManager = 6;
    static constexpr int maxManagers = 12;

    // Managers are made as children of owner and given to configure once.
    FanOutLane(QObject *owner, std::function<void(QNetworkAccessManager *)> configure);
    ~FanOutLane();
    FanOutLane(const FanOutLane &) = delete;
    FanOutLane &operator=(const FanOutLane &) = delete;

    // One call's hold on a manager, from before its request is built until its answer is read.
    // Movable; the lane may be gone first.
    class Slot
    {
    public:
        Slot() = default;
        Slot(Slot &&other) noexcept;
        Slot &operator=(Slot &&other) noexcept;
        ~Slot();
        QNetworkAccessManager *manager() const { return m_manager; }
        void release();

    private:
        friend class FanOutLane;
        struct State;
        Slot(std::weak_ptr<State> lane, QNetworkAccessManager *manager) : m_lane(std::move(lane)), m_manager(manager) {}
        std::weak_ptr<State> m_lane;
        QNetworkAccessManager *m_manager = nullptr;
    };

    Slot acquire();

    // Managers the lane holds now, and calls holding one of them.
    int managerCount() const;
    int callsInFlight() const;

private:
    std::shared_ptr<Slot::State> m_state;
};
