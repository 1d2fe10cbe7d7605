#pragma once
// Text rules shared by the whole client.
//
// - Equality of texts is Unicode canonical equivalence: two texts are equal when their NFC
//   forms are equal (letter case counts, nothing is trimmed). `textEquals` / `textHash`.
// - Ignoring case compares the NFC forms of the whole texts with Unicode case folding
//   (`textEqualsIgnoringCase`).
// - Lower-casing uses the Unicode default case mapping, the same in every locale (`lowercased`).
// - Trimming removes one fixed set of white space and line breaks from both ends (`trimmed`):
//   the space separators U+0020, U+00A0, U+1680, U+2000..U+200A, U+202F, U+205F, U+3000, the
//   tab U+0009, U+000A..U+000D, U+0085, U+2028 and U+2029. Nothing else (no zero-width space,
//   no byte-order mark, no U+180E). `trimmedSpaces` removes the same set minus the line breaks
//   (U+000A..U+000D, U+0085, U+2028, U+2029), keeping the tab.
//
// Text that comes from the server is always plain text: views show it with
// `textFormat: Text.PlainText`, never as rich text or HTML.
//
// Server texts joined into one line with others (facts, meta lines, episode labels, site names
// with counts) go in through `isolated`: the direction controls a server text may carry (the
// embeddings and overrides U+202A..U+202E, the isolates U+2066..U+2069) are removed, and a
// text that can still run right to left is set apart between U+2068 FIRST STRONG ISOLATE and
// U+2069 POP DIRECTIONAL ISOLATE, so neither its controls nor its own direction reorder the
// years, counts and separators around it. Texts that cannot run right to left (Chinese, Latin,
// digits) come back unchanged.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstddef>

namespace quorlin::text {

// True for the characters that `trimmed` removes.
constexpr bool isWhitespaceOrNewline(char32_t c) noexcept
{
    switch (c) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
    case 0x0020: case 0x0085: case 0x00A0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// True for the characters that `trimmedSpaces` removes: space separators and the tab.
constexpr bool isHorizontalSpace(char32_t c) noexcept
{
    switch (c) {
    case 0x0009: case 0x0020: case 0x00A0: case 0x1680:
    case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// The embedding, override and isolate controls (U+202A..U+202E, U+2066..U+2069).
constexpr bool isDirectionControl(char32_t c) noexcept
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A server text fit to stand beside others in one line (see above); "" when nothing but
// direction controls is left.
QString isolated(QStringView piece);
// Every piece isolated, joined by the separator (empty pieces too).
QString joinIsolated(const QStringList &pieces, const QString &separator);
// The pieces that are not empty once isolated, isolated, joined by the separator.
QString joinPresentIsolated(const QStringList &pieces, const QString &separator);

QString trimmed(QStringView s);
QString trimmedSpaces(QStringView s);

// NFC form of a text (returns the text itself when it is already in NFC).
QString nfc(const QString &s);

bool textEquals(const QString &a, const QString &b);
bool textEqualsIgnoringCase(const QString &a, const QString &b);
QString lowercased(const QString &s);

// Hash consistent with textEquals.
size_t textHash(const QString &s, size_t seed = 0) noexcept;

} // namespace quorlin::text
