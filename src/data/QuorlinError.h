#pragma once

// The client's error value and the result type of every server operation. Nothing throws:
// an operation gives `Result<T>`, holding either its value or a `QuorlinError`.
//
// Kinds:
// - serverError: the server's message (`msg`, else `message`, else "请求失败 (<code>)"), or
//   "HTTP <status>", or a text of an operation (the login's "登录凭证无效");
// - invalidURL: the server address is no usable URL ("服务器地址无效"); nothing was sent;
// - decodingError: a success answer that is not a JSON object ("响应数据格式异常");
// - transport: the network stack's own failure (no connection, refused, reset, time-out,
//   cancelled) with its own text, translated by the installed Qt translation;
// - encoding: a request body that cannot be written (a number that is not finite); nothing
//   was sent.
// `description()` is the text the screens show.

#include <QMetaType>
#include <QString>

#include <optional>
#include <utility>

class QuorlinError
{
public:
    enum class Kind { None, ServerError, InvalidURL, DecodingError, Transport, Encoding };

    QuorlinError() = default;

    static QuorlinError serverError(const QString &message) { return {Kind::ServerError, message, 0}; }
    static QuorlinError invalidURL() { return {Kind::InvalidURL, {}, 0}; }
    static QuorlinError decodingError() { return {Kind::DecodingError, {}, 0}; }
    // networkError is a QNetworkReply::NetworkError.
    static QuorlinError transport(int networkError, const QString &text) { return {Kind::Transport, text, networkError}; }
    static QuorlinError encoding() { return {Kind::Encoding, {}, 0}; }

    Kind kind() const { return m_kind; }
    bool isServerError() const { return m_kind == Kind::ServerError; }
    bool isTransport() const { return m_kind == Kind::Transport; }
    // The server's (or the operation's) message of a serverError; the stack's text of a
    // transport error.
    const QString &message() const { return m_message; }
    int networkError() const { return m_networkError; }

    QString description() const;

    friend bool operator==(const QuorlinError &a, const QuorlinError &b)
    {
        return a.m_kind == b.m_kind && a.m_message == b.m_message && a.m_networkError == b.m_networkError;
    }

private:
    QuorlinError(Kind kind, QString message, int networkError)
        : m_kind(kind), m_message(std::move(message)), m_networkError(networkError)
    {
    }

    Kind m_kind = Kind::None;
    QString m_message;
    int m_networkError = 0;
};

// The value of a successful operation that gives nothing.
struct Done {
    friend bool operator==(Done, Done) { return true; }
};

template <typename T>
class Result
{
public:
    // A default result is a failure without a kind (only so that waiting helpers can make one).
    Result() = default;
    Result(T value) : m_value(std::move(value)) {}
    Result(QuorlinError error) : m_error(std::move(error)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    const T *operator->() const { return &*m_value; }
    const T &operator*() const { return *m_value; }
    const QuorlinError &error() const { return m_error; }

private:
    std::optional<T> m_value;
    QuorlinError m_error;
};

Q_DECLARE_METATYPE(QuorlinError)
