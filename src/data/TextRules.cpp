#include "TextRules.h"

#include <QHash>

namespace quorlin::text {

namespace {

template <bool (*IsTrim)(char32_t) noexcept>
QString trimWith(QStringView s)
{
    // All characters of the set are in the BMP, so code units are enough; a surrogate is never
    // a member.
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && IsTrim(s[begin].unicode()))
        ++begin;
    while (end > begin && IsTrim(s[end - 1].unicode()))
        --end;
    return s.sliced(begin, end - begin).toString();
}

bool isAscii(const QString &s) noexcept
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

constexpr bool trimAll(char32_t c) noexcept { return isWhitespaceOrNewline(c); }
constexpr bool trimSpaces(char32_t c) noexcept { return isHorizontalSpace(c); }

} // namespace

QString trimmed(QStringView s) { return trimWith<trimAll>(s); }
QString trimmedSpaces(QStringView s) { return trimWith<trimSpaces>(s); }

QString nfc(const QString &s)
{
    // Texts below U+0300 contain no combining marks, so they are in NFC already.
    for (QChar c : s)
        if (c.unicode() >= 0x0300)
            return s.normalized(QString::NormalizationForm_C);
    return s;
}

bool textEquals(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (isAscii(a) && isAscii(b))
        return false;
    return nfc(a) == nfc(b);
}

bool textEqualsIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(nfc(a), nfc(b), Qt::CaseInsensitive) == 0;
}

QString lowercased(const QString &s) { return s.toLower(); }

size_t textHash(const QString &s, size_t seed) noexcept { return qHash(nfc(s), seed); }

} // namespace quorlin::text
