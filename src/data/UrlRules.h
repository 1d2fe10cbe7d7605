#pragma once
// Address rules shared by the whole client.
//
// - The server address as stored: trimmed, "https://" put in front unless it starts with
//   "http://" or "https://" (exact, lower case), every trailing "/" removed; a blank text is the
//   address built into the client (`normalizeServerURL`, `defaultServerURL`).
// - An address typed for the server is refused when it cannot work: it names a scheme other
//   than "http://" or "https://" (exact, lower case), or once normalised it has no host or is
//   no valid address (`serverURLProblem`). A bare host ("example.com", "127.0.0.1:2026") is
//   taken, and gains "https://".
// - An address found in an answer is made absolute against the server address (`resolveURL`).
// - Two addresses are of the same origin when both are http or https and scheme, host and port
//   agree, a missing port counting as 80 for http and 443 for https. An address of any other
//   scheme, or one that does not parse, is never of the same origin as anything (`sameOrigin`).
//   A bearer token only goes to the origin of the server address it was issued for.

#include <QString>

#include <optional>

class QUrl;

namespace quorlin::url {

// The address built into the client: scheme and host, no trailing slash.
QString defaultServerURL();

// Trimmed; blank gives the default address; "https://" put in front unless the text starts
// with "http://" or "https://" (exact, lower case); every trailing "/" removed.
QString normalizeServerURL(const QString &text);

// Why an address typed for the server cannot be used, as the text shown under the field;
// nothing when it can (a blank text stands for the default address):
// - "仅支持 http:// 或 https:// 开头的服务器地址": it starts with a scheme and "://" (letters,
//   digits, "+", "-", "." after a first letter) other than exactly "http" or "https";
// - "服务器地址缺少主机名": normalised, it has no host ("http://", "https://:8080");
// - "服务器地址无效": normalised, it is no valid address in strict parsing (a blank inside the
//   host, for instance), which no request could be sent to.
std::optional<QString> serverURLProblem(const QString &text);

// An address from an answer made absolute: trimmed; empty stays empty; "http://" and
// "https://" addresses are kept; "//host/path" gains "https:"; "/path" is appended to the
// server address, any other text after the server address and "/".
QString resolveURL(const QString &text, const QString &serverURL);

bool sameOrigin(const QUrl &a, const QUrl &b);
bool sameOrigin(const QString &a, const QString &b);

} // namespace quorlin::url
