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

namespace {

// Characters that give a run a right-to-left direction: right-to-left letters and marks
// (classes R and AL) and Arabic-Indic digits (AN), which make the neutral separators next to
// them take their direction too.
bool runsRightToLeft(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
        return true;
    default:
        return false;
    }
}

} // namespace

QString isolated(QStringView piece)
{
    bool controls = false;
    bool rightToLeft = false;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        char32_t c = piece[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < piece.size() && piece[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(piece[i], piece[i + 1]);
        if (isDirectionControl(c))
            controls = true;
        else if (runsRightToLeft(c))
            rightToLeft = true;
        if (c > 0xFFFF)
            ++i;
    }
    if (!controls && !rightToLeft)
        return piece.toString();
    QString out;
    out.reserve(piece.size() + 2);
    if (rightToLeft)
        out += QChar(0x2068);
    for (QChar c : piece) {
        if (!isDirectionControl(c.unicode()))
            out += c;
    }
    if (rightToLeft)
        out += QChar(0x2069);
    return out;
}

namespace {

QString joinWith(const QStringList &pieces, const QString &separator, bool skipEmpty)
{
    QString out;
    bool first = true;
    for (const QString &piece : pieces) {
        const QString shown = isolated(piece);
        if (skipEmpty && shown.isEmpty())
            continue;
        if (!first)
            out += separator;
        first = false;
        out += shown;
    }
    return out;
}

} // namespace

QString joinIsolated(const QStringList &pieces, const QString &separator)
{
    return joinWith(pieces, separator, false);
}

QString joinPresentIsolated(const QStringList &pieces, const QString &separator)
{
    return joinWith(pieces, separator, true);
}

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

namespace {

bool isCased(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
        return true;
    default:
        return false;
    }
}

bool isCaseIgnorable(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        break;
    }
    switch (c) {
    case 0x0027: case 0x002E: case 0x003A: case 0x00B7: case 0x0387: case 0x055F:
    case 0x05F4: case 0x2018: case 0x2019: case 0x2024: case 0x2027: case 0xFE13:
    case 0xFE52: case 0xFE55: case 0xFF07: case 0xFF0E: case 0xFF1A:
        return true;
    default:
        return false;
    }
}

} // namespace

QString lowercased(const QString &s)
{
    // QString::toLower applies the full default mappings but not the one that depends on
    // context: a capital sigma at the end of a word becomes the final sigma.
    constexpr char16_t capitalSigma = 0x03A3;
    if (!s.contains(QChar(capitalSigma)))
        return s.toLower();
    const QList<uint> cps = s.toUcs4();
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        if (c == capitalSigma) {
            qsizetype b = i - 1;
            while (b >= 0 && isCaseIgnorable(cps[b]))
                --b;
            qsizetype a = i + 1;
            while (a < cps.size() && isCaseIgnorable(cps[a]))
                ++a;
            const bool final = b >= 0 && isCased(cps[b]) && !(a < cps.size() && isCased(cps[a]));
            out += QChar(final ? char16_t(0x03C2) : char16_t(0x03C3));
            continue;
        }
        out += QString::fromUcs4(&c, 1).toLower();
    }
    return out;
}

size_t textHash(const QString &s, size_t seed) noexcept { return qHash(nfc(s), seed); }

} // namespace quorlin::text
