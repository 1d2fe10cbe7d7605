#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppState;
class QuorlinClient;
Q_MOC_INCLUDE("AppState.h")
Q_MOC_INCLUDE("QuorlinClient.h")

// The base of every screen's model (and of other view models over the shared state).
//
// Inputs: `appState`, set by the screen's QML root from its required `appState`; the route's
// payload (target, channel, request) is a property of the derived model, bound by the same
// root from its required `route`. Building a model does no input or output.
//
// Hooks for the derived model:
// - attach(state): the shared state was set or replaced (null when detached). Connections
//   from the previous state to this model are already gone; connect to the new one here, with
//   this model as the context object, and read what the screen shows from it.
// - onBecameCurrent(): the screen's route became current. The root view calls it when the
//   screen is first shown, and again on a kept screen each time another route of the same kind
//   becomes current (detail -> detail), always after the new route's payload is bound. Start
//   the screen's loading here, not in the constructor or a property setter.
//
// Lifetime guards, one per situation:
// - A coroutine of a model starts with `const Flow flow = startFlow(m_someGeneration);` (a
//   flow a newer start on the same counter supersedes: a new target, filter, page, episode) or
//   `const Flow flow = guard();` (a flow only the model's end stops), and after EVERY co_await
//   checks `if (!flow) co_return;` before touching a member. QCoro tasks are never cancelled
//   and a Loader deletes a screen later, so a late answer must find out it is too late.
//   endFlows() (teardown) makes every running flow of the model stale at once.
// - Never co_await after a call that ends the screen (opening the player, popping the route):
//   the screen's model may be deleted at the next turn of the event loop.
// - A timer or queued lambda captures a QPointer to the model (or uses the model as the
//   connection context) and checks it.
// - QuorlinClient guards its own coroutines with a shared `alive` flag rather than a QPointer:
//   it aborts its replies in its destructor, which resumes the waiting coroutines while the
//   client is being destroyed, when a QPointer to it still reads as set (QPointer clears only
//   in ~QObject). Objects that resume coroutines from their own destructor need such a flag;
//   screen models do not.
class ScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ScreenModel is the base of the screens' models")
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)

public:
    explicit ScreenModel(QObject *parent = nullptr);

    AppState *appState() const;
    void setAppState(AppState *state);
    // The service client of the shared state, or null without one.
    QuorlinClient *client() const;

    // Called by the root view each time this screen's route becomes current.
    Q_INVOKABLE void becameCurrent();

    // The guard of one coroutine: true while the model exists, endFlows() has not run since
    // the flow started, and (for a flow from startFlow) no newer flow started on its counter.
    class Flow
    {
    public:
        explicit operator bool() const;

    private:
        friend class ScreenModel;
        QPointer<const ScreenModel> m_owner;
        const quint64 *m_counter = nullptr; // a member of the owner, read only while it lives
        quint64 m_generation = 0;
        quint64 m_epoch = 0;
    };

signals:
    void appStateChanged();
    // After onBecameCurrent() has run.
    void enteredCurrent();

protected:
    virtual void attach(AppState *state) { Q_UNUSED(state) }
    virtual void onBecameCurrent() {}

    Flow startFlow(quint64 &generation);
    Flow guard() const;
    void endFlows() { ++m_epoch; }

private:
    QPointer<AppState> m_appState;
    quint64 m_epoch = 0;
};
