#pragma once

#include "MpvSession.h"

#include <QObject>
#include <QPointer>

#include <array>

// The mpv cores of the application, kept warm between plays: the first player screen of a run
// makes a core (and, for video, its render context, whose shaders are compiled on the first
// frames); every later player screen borrows the same core, so opening a stream needs neither
// a new core nor new shaders. One core of each output kind is kept; video cores drawing for
// OpenGL and for the software renderer are kinds of their own (a core's render context is
// one or the other for its whole life). A core is lent to one
// player screen at a time: a screen that asks while the kept core is out gets a core of its
// own, and of the two only one is kept when they come back.
//
// Lending starts the borrower from a clean core (see MpvSession::resetForNextPlay); giving a
// core back stops its file, so none of that file's events reach anyone again, and cuts every
// connection of the core's signals: nothing the core does afterwards reaches the screen that
// had it. The render context and its GL thread stay.
//
// The pool owns every core it makes, lent or kept. The application's pool goes with the
// application object (before the window system does): each core's render context is freed on
// its GL thread, then the core is destroyed.
class MpvSessionPool : public QObject
{
    Q_OBJECT
public:
    explicit MpvSessionPool(QObject *parent = nullptr);
    ~MpvSessionPool() override;

    // The application's pool: made on first use, destroyed when the application object is.
    static MpvSessionPool *shared();

    // A core with the given output for one player screen: the kept one when it is not lent,
    // else a new one. Never null (an mpv that cannot start gives a session that is not valid).
    // A video core draws for `api`, by default for the windows of this process.
    MpvSession *lend(MpvSession::Output output);
    MpvSession *lend(MpvSession::Output output, MpvSession::VideoApi api);
    // The screen is done with the core: its file stops and its signals reach no one. Kept warm
    // when no other core of its kind is, else deleted. Cores the pool did not lend are ignored.
    void giveBack(MpvSession *session);

    bool isLent(const MpvSession *session) const;
    // The warm core of the output kind that is not lent right now (null when none is).
    MpvSession *kept(MpvSession::Output output) const;
    MpvSession *kept(MpvSession::Output output, MpvSession::VideoApi api) const;

private:
    struct Slot
    {
        QPointer<MpvSession> warm;
        bool lent = false;
    };
    // Video for OpenGL, headless, headless in real time, video for the software renderer.
    static std::size_t indexOf(MpvSession::Output output, MpvSession::VideoApi api)
    {
        return output == MpvSession::Output::Video && api == MpvSession::VideoApi::Software
                   ? 3
                   : std::size_t(output);
    }
    static std::size_t indexOf(const MpvSession *session)
    {
        return indexOf(session->output(), session->videoApi());
    }
    std::array<Slot, 4> m_slots;
    // Cores lent while the warm one of their kind was out.
    QList<QPointer<MpvSession>> m_extra;
};
