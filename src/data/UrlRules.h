#pragma once
// Address rules shared by the whole client.
//
// - The server address as stored: trimmed, "https://" put in front unless it starts with
//   "http://" or "https://" (exact, lower case), every trailing "/" removed; a blank text is the
//   address built into the client (`normalizeServerURL`, `defaultServerURL`).
// - An address found in an answer is made absolute against the server address (`resolveURL`).
// - Two addresses are of the same origin when both are http or https and scheme, host and port
//   agree, a missing port counting as 80 for http and 443 for https. An address of any other
//   scheme, or one that does not parse, is never of the same origin as anything (`sameOrigin`).
//   A bearer token only goes to the origin of the server address it was issued for.

#include <QString>

class QUrl;

namespace quorlin::url {

// The address built into the client: scheme and host, no trailing slash.
QString defaultServerURL();

// Trimmed; blank gives the default address; "https://" put in front unless the text starts
// with "http://" or "https://" (exact, lower case); every trailing "/" removed.
QString normalizeServerURL(const QString &text);

// An address from an answer made absolute: trimmed; empty stays empty; "http://" and
// "https://" addresses are kept; "//host/path" gains "https:"; "/path" is appended to the
// server address, any other text after the server address and "/".
QString resolveURL(const QString &text, const QString &serverURL);

bool sameOrigin(const QUrl &a, const QUrl &b);
bool sameOrigin(const QString &a, const QString &b);

} // namespace quorlin::url
