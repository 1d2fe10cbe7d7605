/*
 * Converts text to numbers and back under strict rules, and holds the list decoding and writing
 * that need no template. The lenient readers hand JSON strings to parseIntegerText and
 * parseRealText; an empty optional makes them fall back to the caller's default. In the other
 * direction, realText gives a number's text, and JsonWriter remembers a value it could not store.
 */
#include "LenientJson.h"

#include "TextRules.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace quorlin::json {

std::optional<qint64> parseIntegerText(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text::isWhitespaceOrNewline(text[begin].unicode()))
        ++begin;
    while (end > begin && text::isWhitespaceOrNewline(text[end - 1].unicode()))
        --end;
    if (begin == end)
        return std::nullopt;
    bool negative = false;
    // Takes one sign only; in +-5 the minus then fails the digit test.
    if (text[begin] == u'+' || text[begin] == u'-') {
        negative = text[begin] == u'-';
        ++begin;
    }
    if (begin == end)
        return std::nullopt;
    // Accumulate as a negative number so that the minimum value fits.
    qint64 value = 0;
    constexpr qint64 minValue = std::numeric_limits<qint64>::min();
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Tests before multiplying, as signed overflow is undefined. Division rounds toward zero,
        // so with value -922337203685477580 a digit 8 passes and gives exactly the minimum, while
        // 9 has the limit -922337203685477579 and is refused.
        if (value < (minValue + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The minimum has no positive counterpart: 9223372036854775808 is valid only with a minus.
    if (value == minValue)
        return std::nullopt;
    return -value;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal real grammar: [+-]? (digits [. digits*] | . digits) ([eE] [+-]? digits)?
bool matchesRealGrammar(const char *p, const char *end)
{
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    // One digit on either side of the point is enough: 5. and .5 pass, a lone point does not.
    bool mantissa = false;
    while (p < end && isDigit(*p)) {
        ++p;
        mantissa = true;
    }
    if (p < end && *p == '.') {
        ++p;
        while (p < end && isDigit(*p)) {
            ++p;
            mantissa = true;
        }
    }
    if (!mantissa)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (p == end || !isDigit(*p))
            return false;
        while (p < end && isDigit(*p))
            ++p;
    }
    return p == end;
}

// Created once on first use and kept for the life of the process, so the decimal point stays a dot
// whatever the program's locale is.
locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return loc;
}

} // namespace

std::optional<double> parseRealText(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text::isWhitespaceOrNewline(text[begin].unicode()))
        ++begin;
    while (end > begin && text::isWhitespaceOrNewline(text[end - 1].unicode()))
        --end;
    const qsizetype n = end - begin;
    if (n == 0 || n > 4096)
        return std::nullopt;
    char small[128];
    QByteArray large;
    char *buf = small;
    // The terminator needs a byte too, so 127 characters still fit in the stack buffer and 128 do
    // not.
    if (n >= qsizetype(sizeof small)) {
        large.resize(n + 1);
        buf = large.data();
    }
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[begin + i].unicode();
        // Must precede the narrowing cast, which would turn U+0131 into 0x31, the digit 1.
        if (c >= 0x80)
            return std::nullopt;
        buf[i] = char(c);
    }
    buf[n] = '\0';
    // Keeps out forms the conversions below could accept, such as inf and nan.
    if (!matchesRealGrammar(buf, buf + n))
        return std::nullopt;
    const char *first = buf;
    // from_chars takes a leading minus but no plus.
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, buf + n, value, std::chars_format::general);
    if (ec == std::errc() && ptr == buf + n)
        return value;
    // from_chars reports overflow and underflow alike and leaves value unset, so strtod_l tells
    // them apart: 1e-400 gives 0, 1e400 gives infinity and is refused.
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as the nearest representable value (zero or a subnormal), as the C
        // conversion does; overflow would be infinite, which the rule does not give.
        char *stop = nullptr;
        const double v = strtod_l(buf, &stop, cLocale());
        if (stop == buf + n && std::isfinite(v))
            return v;
    }
    return std::nullopt;
}

// Fractions such as 0.25 are written as plain decimals; smaller ones and whole values go through
// the general format, which may use an exponent.
QString realText(double d)
{
    if (std::isfinite(d) && d != std::trunc(d) && std::fabs(d) >= 0.0001)
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

DecodedList<QString> decodeStringListValue(const QJsonValue &v)
{
    DecodedList<QString> out;
    if (v.isUndefined() || v.isNull())
        return out;
    // Set early so that each return below reports a broken list; items are gathered in a local, so
    // out.items stays empty until all have passed.
    out.status = ListStatus::Malformed;
    if (!v.isArray())
        return out;
    const QJsonArray array = v.toArray();
    QList<QString> items;
    items.reserve(array.size());
    for (auto it = array.constBegin(), end = array.constEnd(); it != end; ++it) {
        const QJsonValueConstRef element = *it;
        // Unlike readText, a number is not turned into text here; it spoils the list.
        if (element.type() != QJsonValue::String)
            return out;
        items.append(element.toString());
    }
    out.items = std::move(items);
    out.status = ListStatus::Complete;
    return out;
}

DecodedList<QString> KeyedReader::decodeStringList(QLatin1StringView key) const
{
    return decodeStringListValue(m_object.value(key));
}

void JsonWriter::putReal(QLatin1StringView key, double v)
{
    if (!std::isfinite(v)) {
        // Nothing in the writer clears this, so result() gives nothing from now on, whatever is
        // put later.
        m_failed = true;
        return;
    }
    m_object.insert(key, v);
}

void JsonWriter::put(QLatin1StringView key, const QStringList &v)
{
    // An empty list is stored as an empty array, so it reads back as Complete and not Absent.
    m_object.insert(key, QJsonArray::fromStringList(v));
}

} // namespace quorlin::json
