#include "MpvSessionPool.h"

#include <QCoreApplication>

namespace {

MpvSessionPool *g_shared = nullptr;

void destroyShared()
{
    delete g_shared;
    g_shared = nullptr;
}

} // namespace

MpvSessionPool::MpvSessionPool(QObject *parent) : QObject(parent) {}

MpvSessionPool::~MpvSessionPool()
{
    // Lent or kept, every core goes now, each render context before its core (~MpvSession).
    for (const QPointer<MpvSession> &s : std::as_const(m_extra))
        delete s.data();
    m_extra.clear();
    for (Slot &slot : m_slots) {
        delete slot.warm.data();
        slot = {};
    }
}

MpvSessionPool *MpvSessionPool::shared()
{
    if (!g_shared) {
        g_shared = new MpvSessionPool;
        // Post routines run first thing in the application object's destructor, while the
        // window system and the shared GL context are still there.
        if (QCoreApplication::instance())
            qAddPostRoutine(destroyShared);
    }
    return g_shared;
}

MpvSession *MpvSessionPool::lend(MpvSession::Output output)
{
    return lend(output, MpvSession::sceneGraphVideoApi());
}

MpvSession *MpvSessionPool::lend(MpvSession::Output output, MpvSession::VideoApi api)
{
    Slot &slot = m_slots[indexOf(output, api)];
    if (slot.warm && !slot.lent && slot.warm->isValid()) {
        slot.lent = true;
        slot.warm->resetForNextPlay();
        return slot.warm;
    }
    auto *session = new MpvSession(output, api, this);
    if (!slot.warm || (!slot.lent && !slot.warm->isValid())) {
        delete slot.warm.data();
        slot.warm = session;
        slot.lent = true;
    } else {
        m_extra.append(session);
    }
    return session;
}

void MpvSessionPool::giveBack(MpvSession *session)
{
    if (!session || session->parent() != this)
        return;
    session->stop();
    // Whoever listened to the core (the screen, its video surfaces) hears nothing more of it.
    QObject::disconnect(session, nullptr, nullptr, nullptr);
    Slot &slot = m_slots[indexOf(session)];
    if (slot.warm == session) {
        slot.lent = false;
        return;
    }
    m_extra.removeAll(session);
    m_extra.removeAll(nullptr);
    if (!slot.warm && session->isValid()) {
        slot.warm = session;
        slot.lent = false;
        return;
    }
    // The screen may give it back from inside one of its own calls: deleted once that is over
    // (or with the pool).
    session->deleteLater();
}

bool MpvSessionPool::isLent(const MpvSession *session) const
{
    if (!session || session->parent() != this)
        return false;
    const Slot &slot = m_slots[indexOf(session)];
    if (slot.warm == session)
        return slot.lent;
    return m_extra.contains(const_cast<MpvSession *>(session));
}

MpvSession *MpvSessionPool::kept(MpvSession::Output output) const
{
    return kept(output, MpvSession::sceneGraphVideoApi());
}

MpvSession *MpvSessionPool::kept(MpvSession::Output output, MpvSession::VideoApi api) const
{
    const Slot &slot = m_slots[indexOf(output, api)];
    return slot.warm && !slot.lent ? slot.warm.data() : nullptr;
}
