#pragma once

// The member's bearer token in the platform's secret store (Secret Service on Linux, the
// keychain on macOS) through QtKeychain; never in the settings file.
//
// The secret store answers asynchronously, so the token is read once at start-up (`load()`),
// kept in memory, and every server request first awaits `ready()`. When the read does not end
// within the read time-out (about 10 s) the run counts as logged out and nothing stored is
// touched. Writes and deletes update the memory at once and go through to the secret store in
// the order they were made. When the secret store is missing or refuses, the token lives in
// memory for this run only (`persistent()` is then false).

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <deque>
#include <memory>

class TokenStore : public QObject
{
    Q_OBJECT

public:
    enum class State { NotLoaded, Loading, Loaded };

    explicit TokenStore(QObject *parent = nullptr);
    TokenStore(const QString &service, const QString &key, QObject *parent = nullptr);
    // A store that never touches the secret store: the token lives in memory only (tests and
    // tools that must not see the user's token).
    static TokenStore *inMemory(QObject *parent = nullptr);
    ~TokenStore() override;

    // Time-outs of one secret-store job (default 10 s); tests shrink them.
    void setJobTimeout(std::chrono::milliseconds timeout) { m_jobTimeout = timeout; }

    // Starts the one read of the stored token (later calls do nothing).
    void load();
    // Ends when the start-up read has ended (found, not found, failed or timed out). Starts the
    // read when nobody did.
    QCoro::Task<void> ready();
    bool isLoaded() const { return m_state == State::Loaded; }

    // The token in memory ("" when none). Valid once ready() has ended.
    QString token() const { return m_token; }
    // True when the start-up read found a token in the secret store.
    bool foundStored() const { return m_foundStored; }
    // False once the secret store was found missing or refused a job.
    bool persistent() const { return m_persistent; }
    // True when the start-up read got no answer within the time-out.
    bool readTimedOut() const { return m_timedOut; }

    // Sets the token in memory and queues its write ("" queues a delete). The task ends with
    // true when the secret store confirmed the write (or delete).
    QCoro::Task<bool> store(QString token);

    // Ends when every queued write or delete has ended.
    QCoro::Task<void> flushed();

    // The service and key of the secret-store item.
    QString service() const { return m_service; }
    QString key() const { return m_key; }

signals:
    void loaded();
    void tokenChanged();
    // persistent() turned false.
    void persistenceChanged();

private:
    struct Pending {
        QString token;
        std::shared_ptr<QPromise<bool>> done;
    };

    QCoro::Task<void> readOnce(std::shared_ptr<bool> alive);
    QCoro::Task<void> runQueue(std::shared_ptr<bool> alive);
    void finishLoad(const QString &token, bool found);
    void setNotPersistent();

    QString m_service;
    QString m_key;
    std::chrono::milliseconds m_jobTimeout{10000};
    State m_state = State::NotLoaded;
    QString m_token;
    bool m_foundStored = false;
    bool m_persistent = true;
    bool m_timedOut = false;
    bool m_touched = false; // store() was called: the start-up read no longer sets the token
    bool m_memoryOnly = false;
    QPromise<void> m_loaded;
    QFuture<void> m_loadedFuture;
    std::deque<Pending> m_queue;
    bool m_queueRunning = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
