#pragma once

// Diagnostics for developers: three logging categories, silent unless a developer turns them
// on with QT_LOGGING_RULES (for example QT_LOGGING_RULES="quorlin.*=true"). Qt's message
// handler writes them to standard error; the system keeps no log of its own (no file, no
// setting).
//
// - quorlin.http: failed requests: the method, the path (never the query), the HTTP status and
//   the kind of failure.
// - quorlin.store: secret-store operations: the operation and its outcome.
// - quorlin.player: mpv's events and errors.
//
// A line never holds a token, a password, a request or answer body, a server's own text or
// member data (e-mail, nickname, titles, addresses with their queries).

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(quorlinHttp)
Q_DECLARE_LOGGING_CATEGORY(quorlinStore)
Q_DECLARE_LOGGING_CATEGORY(quorlinPlayer)
