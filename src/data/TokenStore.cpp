/*
 * Keeps a token in memory and mirrors it to the system secret store through asynchronous jobs. The
 * start-up read passes through load, readOnce and finishLoad, which releases everyone awaiting
 * ready. Writes go from store into a queue that runQueue works off one job at a time, completing a
 * promise for each entry. Both coroutines hold a shared alive flag, so they can tell after each
 * wait whether the object still exists.
 */
#include "TokenStore.h"

#include "Diagnostics.h"

#include <QCoroFuture>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

struct JobOutcome {
    bool ended = false; // false: the job did not end within the time-out
    // The error has meaning only when ended is true; text is filled only by read jobs.
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Starts a secret-store job and gives its outcome; the job deletes itself when it ends, also
// after a time-out.
QFuture<JobOutcome> runJob(QKeychain::Job *job, std::chrono::milliseconds timeout)
{
    auto promise = std::make_shared<QPromise<JobOutcome>>();
    // Shared by the finish handler and the timer. Whichever comes first sets it and fulfils the
    // promise; the other then returns, so the promise never gets a second result.
    auto settled = std::make_shared<bool>(false);
    promise->start();
    QObject::connect(job, &QKeychain::Job::finished, job, [promise, settled](QKeychain::Job *j) {
        if (*settled)
            return;
        *settled = true;
        JobOutcome outcome;
        outcome.ended = true;
        outcome.error = j->error();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(j))
            outcome.text = read->textData();
        promise->addResult(outcome);
        promise->finish();
    });
    // The timer isn't tied to the job, so it still fires after the job has deleted itself and then
    // finds the outcome settled.
    QTimer::singleShot(timeout, [promise, settled] {
        if (*settled)
            return;
        *settled = true;
        promise->addResult(JobOutcome{});
        promise->finish();
    });
    job->setAutoDelete(true);
    // Forbids QtKeychain from falling back to unencrypted storage when no secret store is
    // available; the job fails instead.
    job->setInsecureFallback(false);
    // Started last, after the handler and the timer are in place, so that no early finish can be
    // missed.
    job->start();
    return promise->future();
}

// Decides whether a failed job means that tokens can't be kept beyond this run. A missing entry or
// a failed delete does not count, because the secret store itself did answer.
bool storeMissing(const JobOutcome &outcome)
{
    if (!outcome.ended)
        return true;
    switch (outcome.error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::OtherError:
        return true;
    default:
        return false;
    }
}

const char *errorName(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError: return "done";
    case QKeychain::EntryNotFound: return "entry not found";
    case QKeychain::CouldNotDeleteEntry: return "could not delete the entry";
    case QKeychain::AccessDeniedByUser: return "access denied by the user";
    case QKeychain::AccessDenied: return "access denied";
    case QKeychain::NoBackendAvailable: return "no secret store available";
    case QKeychain::NotImplemented: return "not implemented";
    case QKeychain::OtherError: return "other error";
    }
    return "unknown error";
}

// Writes one secret-store job to the quorlin.store category (Diagnostics.h): the operation and
// its outcome, never the secret.
void noteJob(const char *operation, const JobOutcome &outcome, bool ok)
{
    // A missing entry is ordinary, for instance before the first login, so it is logged at debug
    // level; time-outs and real failures are warnings.
    if (!outcome.ended)
        qCWarning(quorlinStore, "secret store %s: no answer within the time-out", operation);
    else if (ok || outcome.error == QKeychain::EntryNotFound)
        qCDebug(quorlinStore, "secret store %s: %s", operation, errorName(outcome.error));
    else
        qCWarning(quorlinStore, "secret store %s failed: %s", operation, errorName(outcome.error));
}

} // namespace

TokenStore::TokenStore(QObject *parent)
    : TokenStore(QStringLiteral("Quorlin"), QStringLiteral("auth_token"), parent)
{
}

TokenStore::TokenStore(const QString &service, const QString &key, QObject *parent)
    : QObject(parent), m_service(service), m_key(key)
{
    m_loadedFuture = m_loaded.future();
}

// The empty service and key never reach a job, because load and store return early for memory-only
// objects. The flag is set directly, without a signal, since nobody can be connected yet. Without
// a parent, the caller owns the result.
TokenStore *TokenStore::inMemory(QObject *parent)
{
    auto *store = new TokenStore(QString(), QString(), parent);
    store->m_memoryOnly = true;
    store->m_persistent = false;
    return store;
}

// The alive flag is cleared first so that suspended coroutines leave without touching members.
// Unfinished promises are then completed, so that callers awaiting ready or store wake up instead
// of hanging. This includes the entry whose job is still running, as it stays in the queue until
// its job ends.
TokenStore::~TokenStore()
{
    *m_alive = false;
    if (m_state != State::Loaded) {
        m_loaded.start();
        m_loaded.finish();
    }
    for (Pending &p : m_queue) {
        p.done->addResult(false);
        p.done->finish();
    }
}

void TokenStore::load()
{
    if (m_state != State::NotLoaded)
        return;
    m_state = State::Loading;
    m_loaded.start();
    // Without a secret store the load finishes within this call, so ready returns at once.
    if (m_memoryOnly) {
        finishLoad(QString(), false);
        return;
    }
    readOnce(m_alive);
}

QCoro::Task<void> TokenStore::ready()
{
    load();
    if (m_state == State::Loaded)
        co_return;
    // A local copy, so that the wait doesn't depend on a member of an object that may be destroyed
    // meanwhile.
    QFuture<void> future = m_loadedFuture;
    co_await future;
}

// The flag is taken by value: the coroutine keeps its own share, which outlives the object.
QCoro::Task<void> TokenStore::readOnce(std::shared_ptr<bool> alive)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_key);
    const JobOutcome outcome = co_await runJob(job, m_jobTimeout);
    noteJob("read", outcome, outcome.ended && outcome.error == QKeychain::NoError);
    // The object may have been destroyed during the wait, so no member may be used before this
    // check.
    if (!*alive)
        co_return;
    if (!outcome.ended) {
        // No answer in time: this run counts as logged out; nothing stored is touched.
        setNotPersistent();
        m_timedOut = true;
        finishLoad(QString(), false);
        co_return;
    }
    if (outcome.error == QKeychain::NoError) {
        finishLoad(outcome.text, true);
        co_return;
    }
    // An entry that was simply not found leaves the store persistent, with an empty token.
    if (storeMissing(outcome))
        setNotPersistent();
    finishLoad(QString(), false);
}

// One-way: nothing sets the flag back to true, so the signal fires at most once. Later writes are
// still tried.
void TokenStore::setNotPersistent()
{
    if (!m_persistent)
        return;
    m_persistent = false;
    emit persistenceChanged();
}

void TokenStore::finishLoad(const QString &token, bool found)
{
    if (m_state == State::Loaded)
        return;
    // A write made while the read was under way wins over what the read found.
    if (!m_touched) {
        m_token = token;
        m_foundStored = found;
    }
    // Set before the future and signals are released, so that handlers already see a loaded store.
    m_state = State::Loaded;
    m_loaded.finish();
    emit loaded();
    if (!m_token.isEmpty())
        emit tokenChanged();
}

QCoro::Task<bool> TokenStore::store(QString token)
{
    // Must be set before anything else so that a read still under way can't overwrite this token,
    // even when the new one is empty.
    m_touched = true;
    const bool changed = token != m_token;
    m_token = token;
    // Only the signal depends on a change; storing the same token again still queues a write.
    if (changed)
        emit tokenChanged();
    // False because nothing was saved beyond memory, although the token is set.
    if (m_memoryOnly)
        co_return false;
    Pending pending{token, std::make_shared<QPromise<bool>>()};
    pending.done->start();
    QFuture<bool> done = pending.done->future();
    m_queue.push_back(pending);
    // One runner serves the whole queue. Starting a second would run jobs side by side and lose
    // their order: storing "a" and then "" must write first and delete afterwards.
    if (!m_queueRunning)
        runQueue(m_alive);
    const bool ok = co_await done;
    co_return ok;
}

// Jobs run in order, so the last entry's promise ends after those before it. Entries queued after
// this call are not waited for.
QCoro::Task<void> TokenStore::flushed()
{
    if (m_queue.empty() && !m_queueRunning)
        co_return;
    // Queue an empty marker behind the others by awaiting the last pending promise.
    QFuture<bool> last = m_queue.empty() ? QFuture<bool>() : m_queue.back().done->future();
    if (last.isValid())
        co_await last;
}

QCoro::Task<void> TokenStore::runQueue(std::shared_ptr<bool> alive)
{
    m_queueRunning = true;
    while (*alive && !m_queue.empty()) {
        // A copy, so that the token and promise stay usable after the entry is popped.
        Pending pending = m_queue.front();
        QKeychain::Job *job;
        if (pending.token.isEmpty()) {
            auto *del = new QKeychain::DeletePasswordJob(m_service);
            del->setKey(m_key);
            job = del;
        } else {
            auto *write = new QKeychain::WritePasswordJob(m_service);
            write->setKey(m_key);
            write->setTextData(pending.token);
            job = write;
        }
        const JobOutcome outcome = co_await runJob(job, m_jobTimeout);
        if (!*alive)
            co_return;
        bool ok = outcome.ended && outcome.error == QKeychain::NoError;
        // Deleting something already absent reaches the wanted state, so the caller gets true.
        if (pending.token.isEmpty() && outcome.ended && outcome.error == QKeychain::EntryNotFound)
            ok = true; // nothing to delete
        noteJob(pending.token.isEmpty() ? "delete" : "write", outcome, ok);
        if (!ok && storeMissing(outcome))
            setNotPersistent();
        // Removed before its promise completes, so that whoever wakes up no longer finds this
        // entry in the queue.
        m_queue.pop_front();
        pending.done->addResult(ok);
        pending.done->finish();
    }
    if (*alive)
        m_queueRunning = false;
}
