/*
 * Parses a JSON body into one flat vector of nodes in document order, then answers reads by
 * walking indices instead of pointers. FastDocument::parse runs a FastParser over the body. A
 * container's node is followed directly by its contents, and its end index lets a reader jump over
 * the whole subtree. Strings without escapes stay as offsets into the body, and escaped ones are
 * decoded into a shared UTF-16 buffer. A FastValue is just a document pointer and a node index, so
 * the document must outlive its values and must not be moved while they are in use.
 */
#include "FastJson.h"

#include <cstring>
#include <limits>

namespace quorlin::json {

namespace {

// Bounds the recursion of parseValue through objects and arrays, and so the stack it uses: 1024
// open containers are accepted, the 1025th fails the parse.
constexpr int maxNesting = 1024;

// The parser and FastValue::member() must mix the same units in the same order, or equal keys
// would not be found. For ASCII, UTF-8 bytes and UTF-16 units are the same numbers, so a key
// hashes alike with or without escapes.
inline uint32_t hashStep(uint32_t h, uint32_t unit) { return (h ^ unit) * 16777619u; }
constexpr uint32_t hashSeed = 2166136261u;

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), or 0 when it is not one.
inline int utf8SequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char b0 = p[0];
    // The bounds test comes first, so a sequence cut off by end is refused without reading past
    // it.
    auto cont = [&](int i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return p + i < end && p[i] >= lo && p[i] <= hi;
    };
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return cont(1) ? 2 : 0;
    // A second byte below A0 would encode a value that fits in two bytes, an overlong form.
    if (b0 == 0xE0)
        return cont(1, 0xA0, 0xBF) && cont(2) ? 3 : 0;
    if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF)
        return cont(1) && cont(2) ? 3 : 0;
    // Stopping at 9F keeps out U+D800 to U+DFFF, which are surrogates and not valid in UTF-8.
    if (b0 == 0xED)
        return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (b0 == 0xF0)
        return cont(1, 0x90, 0xBF) && cont(2) && cont(3) ? 4 : 0;
    if (b0 >= 0xF1 && b0 <= 0xF3)
        return cont(1) && cont(2) && cont(3) ? 4 : 0;
    // Stopping at 8F keeps the result at or below U+10FFFF.
    if (b0 == 0xF4)
        return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    // Reached by stray continuation bytes, by C0 and C1 (overlong forms) and by F5 and above.
    return 0;
}

inline void appendCodePoint(std::u16string &out, char32_t c)
{
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(char16_t(0xD800 + (c >> 10)));
        out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(char16_t(c));
    }
}

} // namespace

// Recursive descent over the bytes from m_p to m_end. Each parse method starts on its value's
// first byte, leaves m_p just after the value and appends its nodes. A false result ends the whole
// parse; half-filled nodes and m_depth are not restored, since the document is then dropped.
class FastParser
{
public:
    FastParser(FastDocument &doc, const char *begin, const char *end)
        : m_doc(doc), m_p(begin), m_end(end)
    {
    }

    bool parseDocument()
    {
        if (m_end - m_p >= 3 && static_cast<unsigned char>(m_p[0]) == 0xEF
            && static_cast<unsigned char>(m_p[1]) == 0xBB
            && static_cast<unsigned char>(m_p[2]) == 0xBF)
            m_p += 3;
        skipSpace();
        // Answers are objects; any other top level is of no use to a reader of records.
        if (m_p >= m_end || *m_p != '{')
            return false;
        if (!parseValue())
            return false;
        skipSpace();
        // Anything but white space after the top-level object fails the parse.
        return m_p == m_end;
    }

private:
    using Node = FastDocument::Node;

    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }

    // Returns an index because adding further nodes may reallocate the vector, which would leave a
    // kept reference dangling.
    uint32_t newNode(uint8_t type)
    {
        m_doc.m_nodes.emplace_back();
        m_doc.m_nodes.back().type = type;
        return uint32_t(m_doc.m_nodes.size() - 1);
    }

    bool parseValue()
    {
        if (m_p >= m_end)
            return false;
        switch (*m_p) {
        case '{':
            return parseObject();
        case '[':
            return parseArray();
        case '"':
            return parseString();
        case 't':
            return parseLiteral("true", 4, QJsonValue::Bool, 1);
        case 'f':
            return parseLiteral("false", 5, QJsonValue::Bool, 0);
        case 'n':
            return parseLiteral("null", 4, QJsonValue::Null, 0);
        // Every other byte goes to parseNumber, which also does the refusing: on a letter or a
        // stray bracket it scans nothing, and converting the empty text fails.
        default:
            return parseNumber();
        }
    }

    // What follows the word is left to the enclosing container: in {"a":truex} the literal is
    // read, then the x is neither a comma nor a brace and fails there.
    bool parseLiteral(const char *text, int n, uint8_t type, uint8_t flags)
    {
        if (m_end - m_p < n || std::memcmp(m_p, text, size_t(n)) != 0)
            return false;
        m_p += n;
        const uint32_t i = newNode(type);
        m_doc.m_nodes[i].flags = flags;
        m_doc.m_nodes[i].end = i + 1;
        return true;
    }

    // Lays out the object's node, then key and value in turn. {"a":[1]} gives object 0, key 1,
    // array 2 and number 3; the object and the array both get end 4, and the object's count is 1.
    bool parseObject()
    {
        if (++m_depth > maxNesting)
            return false;
        ++m_p; // {
        const uint32_t self = newNode(QJsonValue::Object);
        uint32_t count = 0;
        skipSpace();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
        } else {
            for (;;) {
                if (m_p >= m_end || *m_p != '"')
                    return false;
                if (!parseString())
                    return false;
                skipSpace();
                if (m_p >= m_end || *m_p != ':')
                    return false;
                ++m_p;
                skipSpace();
                if (!parseValue())
                    return false;
                ++count;
                skipSpace();
                if (m_p >= m_end)
                    return false;
                // The loop goes back to demanding a quote, so a trailing comma as in {"a":1,}
                // fails.
                if (*m_p == ',') {
                    ++m_p;
                    skipSpace();
                    continue;
                }
                if (*m_p == '}') {
                    ++m_p;
                    break;
                }
                return false;
            }
        }
        // Looked up only now, by index, because parsing the members may have moved the vector's
        // storage.
        Node &node = m_doc.m_nodes[self];
        node.count = count;
        node.end = uint32_t(m_doc.m_nodes.size());
        --m_depth;
        return true;
    }

    // Same scheme as parseObject without keys: the first element sits right after the array's
    // node, and each next one at the previous element's end.
    bool parseArray()
    {
        if (++m_depth > maxNesting)
            return false;
        ++m_p; // [
        const uint32_t self = newNode(QJsonValue::Array);
        uint32_t count = 0;
        skipSpace();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
        } else {
            for (;;) {
                // Also refuses a trailing comma: in [1,] the closing bracket reaches parseNumber
                // and fails.
                if (!parseValue())
                    return false;
                ++count;
                skipSpace();
                if (m_p >= m_end)
                    return false;
                if (*m_p == ',') {
                    ++m_p;
                    skipSpace();
                    continue;
                }
                if (*m_p == ']') {
                    ++m_p;
                    break;
                }
                return false;
            }
        }
        Node &node = m_doc.m_nodes[self];
        node.count = count;
        node.end = uint32_t(m_doc.m_nodes.size());
        --m_depth;
        return true;
    }

    // Reads keys and string values alike. The first pass finds the closing quote, validates and
    // hashes; only a string with a backslash needs the second pass and space in the shared buffer.
    bool parseString()
    {
        ++m_p; // opening quote
        const char *start = m_p;
        bool escaped = false;
        uint32_t hash = hashSeed;
        // First pass: find the end, check escapes and UTF-8.
        const auto *p = reinterpret_cast<const unsigned char *>(m_p);
        const auto *end = reinterpret_cast<const unsigned char *>(m_end);
        for (;;) {
            if (p >= end)
                return false;
            const unsigned char c = *p;
            if (c == '"')
                break;
            // Stepping over the escaped byte together with the backslash keeps \" from ending the
            // string. The hash is not updated here, as an escaped string is hashed afresh when
            // decoded.
            if (c == '\\') {
                escaped = true;
                if (p + 1 >= end)
                    return false;
                // Checking the four hex digits here lets the second pass combine them without
                // testing for -1.
                if (p[1] == 'u') {
                    if (end - (p + 2) < 4)
                        return false;
                    for (int k = 2; k < 6; ++k)
                        if (hexValue(char(p[k])) < 0)
                            return false;
                    p += 6;
                } else {
                    p += 2;
                    // An unknown escape stands for its byte as a code point; a following
                    // continuation byte is then checked as UTF-8 like any other.
                }
                continue;
            }
            if (c < 0x80) {
                hash = hashStep(hash, c);
                ++p;
                continue;
            }
            const int n = utf8SequenceLength(p, end);
            if (n == 0)
                return false;
            for (int k = 0; k < n; ++k)
                hash = hashStep(hash, p[k]);
            p += n;
        }
        const char *stop = reinterpret_cast<const char *>(p);
        // From here on p marks the closing quote, and the second pass uses it as its limit.
        m_p = stop + 1;
        const uint32_t i = newNode(QJsonValue::String);
        Node &node = m_doc.m_nodes[i];
        node.end = i + 1;
        if (!escaped) {
            // Counted from the start of the body rather than kept as a pointer; the length is in
            // bytes.
            node.text.offset = uint32_t(start - m_begin());
            node.text.length = uint32_t(stop - start);
            node.hash = hash;
            return true;
        }
        // Second pass: decode into UTF-16.
        std::u16string &out = m_doc.m_unescaped;
        // All decoded strings lie back to back in one buffer, so this one starts at its present
        // size.
        const size_t offset = out.size();
        hash = hashSeed;
        const auto *q = reinterpret_cast<const unsigned char *>(start);
        while (q < p) {
            const unsigned char c = *q;
            char32_t cp;
            if (c == '\\') {
                const unsigned char e = q[1];
                q += 2;
                switch (e) {
                case '"': cp = '"'; break;
                case '\\': cp = '\\'; break;
                case '/': cp = '/'; break;
                case 'b': cp = 0x08; break;
                case 'f': cp = 0x0C; break;
                case 'n': cp = 0x0A; break;
                case 'r': cp = 0x0D; break;
                case 't': cp = 0x09; break;
                case 'u':
                    cp = char32_t((hexValue(char(q[0])) << 12) | (hexValue(char(q[1])) << 8)
                                  | (hexValue(char(q[2])) << 4) | hexValue(char(q[3])));
                    q += 4;
                    break;
                default:
                    cp = e;
                    break;
                }
            } else if (c < 0x80) {
                cp = c;
                ++q;
            } else {
                const int n = utf8SequenceLength(q, p);
                if (n == 0)
                    return false; // e.g. an escape's byte left a stray continuation byte
                // Joins the payload bits of the bytes: C3 A9 gives 3 << 6 with 0x29, which is
                // 0xE9.
                if (n == 2)
                    cp = char32_t(((c & 0x1F) << 6) | (q[1] & 0x3F));
                else if (n == 3)
                    cp = char32_t(((c & 0x0F) << 12) | ((q[1] & 0x3F) << 6) | (q[2] & 0x3F));
                else
                    cp = char32_t(((c & 0x07) << 18) | ((q[1] & 0x3F) << 12) | ((q[2] & 0x3F) << 6)
                                  | (q[3] & 0x3F));
                q += n;
            }
            const size_t before = out.size();
            appendCodePoint(out, cp);
            // Hashes the one or two units just appended, so the hash covers UTF-16 units and not
            // the escaped source.
            for (size_t k = before; k < out.size(); ++k)
                hash = hashStep(hash, out[k]);
        }
        Node &escapedNode = m_doc.m_nodes[i];
        escapedNode.flags = 1;
        escapedNode.text.offset = uint32_t(offset);
        escapedNode.text.length = uint32_t(out.size() - offset);
        escapedNode.hash = hash;
        return true;
    }

    // Scans the extent of the number loosely, then lets the conversion judge it. After a leading 0
    // no more digits are taken, so 01 leaves the 1 behind for the container to refuse.
    bool parseNumber()
    {
        const char *start = m_p;
        bool isInt = true;
        bool plainDigits = true; // optional minus and digits only
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        if (m_p < m_end && *m_p == '0') {
            ++m_p;
        } else {
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        if (m_p < m_end && *m_p == '.') {
            plainDigits = false;
            ++m_p;
            while (m_p < m_end && isDigit(*m_p)) {
                isInt = isInt && *m_p == '0';
                ++m_p;
            }
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            plainDigits = false;
            isInt = false;
            ++m_p;
            if (m_p < m_end && (*m_p == '-' || *m_p == '+'))
                ++m_p;
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        // A number always lies inside the top-level object, so a body that ends here is cut short.
        if (m_p >= m_end)
            return false;
        const qsizetype length = m_p - start;
        const uint32_t i = newNode(QJsonValue::Double);
        Node &node = m_doc.m_nodes[i];
        node.end = i + 1;
        if (plainDigits) {
            // Up to 18 digits always fit; compute them here.
            const bool negative = length > 0 && start[0] == '-';
            const qsizetype digits = length - (negative ? 1 : 0);
            // The largest 18-digit value is below 10^18, well inside qint64, so the loop needs no
            // overflow check. A text of -0 becomes integer 0.
            if (digits >= 1 && digits <= 18) {
                qint64 v = 0;
                for (const char *d = start + (negative ? 1 : 0); d < m_p; ++d)
                    v = v * 10 + (*d - '0');
                node.flags = 1;
                node.integer = negative ? -v : v;
                return true;
            }
        }
        // Wraps the bytes without copying; the body outlives this local.
        const QByteArray text = QByteArray::fromRawData(start, length);
        bool ok = false;
        if (isInt) {
            // Reached with 19 digits or more: 9223372036854775807 still fits, while
            // 9223372036854775808 fails here and ends up as a real.
            const qlonglong v = text.toLongLong(&ok);
            if (ok) {
                node.flags = 1;
                node.integer = v;
                return true;
            }
        }
        // The test below checks the range before casting, because casting an out-of-range double
        // is undefined. Its upper bound is exclusive since 2^63 itself does not fit in qint64.
        const double d = text.toDouble(&ok);
        if (!ok)
            return false;
        // Whole numbers in range are integers, as QJsonDocument keeps them.
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && double(qint64(d)) == d) {
            node.flags = 1;
            node.integer = qint64(d);
        } else {
            node.real = d;
        }
        return true;
    }

    const char *m_begin() const { return m_doc.m_body.constData(); }

    FastDocument &m_doc;
    const char *m_p;
    const char *m_end;
    int m_depth = 0;
};

std::optional<FastDocument> FastDocument::parse(const QByteArray &body)
{
    // Keeps text offsets and node indices within uint32_t.
    if (body.size() >= qsizetype(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    FastDocument doc;
    // Shares the caller's bytes instead of copying them. A body made with fromRawData therefore
    // needs its buffer to live as long as the document.
    doc.m_body = body;
    // Only a starting guess that saves reallocations: 1600 bytes reserve 116 nodes, and more are
    // added as needed.
    doc.m_nodes.reserve(size_t(body.size() / 16 + 16));
    FastParser parser(doc, doc.m_body.constData(), doc.m_body.constData() + doc.m_body.size());
    if (!parser.parseDocument())
        return std::nullopt;
    return doc;
}

// Confirms a hash match, since different keys can share a hash. A decoded key is compared unit by
// unit with the Latin-1 values, a key in the body byte by byte.
bool FastDocument::keyEquals(const Node &key, QLatin1StringView name) const
{
    if (key.flags & 1) {
        if (key.text.length != uint32_t(name.size()))
            return false;
        const char16_t *u = m_unescaped.data() + key.text.offset;
        for (qsizetype k = 0; k < name.size(); ++k)
            if (u[k] != char16_t(static_cast<unsigned char>(name[k].toLatin1())))
                return false;
        return true;
    }
    return key.text.length == uint32_t(name.size())
        && std::memcmp(m_body.constData() + key.text.offset, name.data(), size_t(name.size())) == 0;
}

// A value without a document is the undefined value. The readers all test for it first, so a
// lookup on a missing member gives defaults instead of a crash.
QJsonValue::Type FastValue::type() const
{
    if (!m_doc)
        return QJsonValue::Undefined;
    return QJsonValue::Type(m_doc->m_nodes[m_index].type);
}

bool FastValue::toBool() const
{
    return m_doc && m_doc->m_nodes[m_index].type == QJsonValue::Bool
        && m_doc->m_nodes[m_index].flags;
}

double FastValue::toDouble() const
{
    if (!m_doc)
        return 0;
    const FastDocument::Node &n = m_doc->m_nodes[m_index];
    if (n.type != QJsonValue::Double)
        return 0;
    // The flag tells which union member was written; reading the other would give a meaningless
    // number.
    return n.flags ? double(n.integer) : n.real;
}

qint64 FastValue::toInteger(qint64 defaultValue) const
{
    if (!m_doc)
        return defaultValue;
    const FastDocument::Node &n = m_doc->m_nodes[m_index];
    return n.type == QJsonValue::Double && n.flags ? n.integer : defaultValue;
}

// Builds a new QString on each call, which stays valid after the document is gone. The UTF-8 was
// validated during parsing.
QString FastValue::toString() const
{
    if (!m_doc)
        return {};
    const FastDocument::Node &n = m_doc->m_nodes[m_index];
    if (n.type != QJsonValue::String)
        return {};
    if (n.flags & 1)
        return QString(reinterpret_cast<const QChar *>(m_doc->m_unescaped.data() + n.text.offset),
                       qsizetype(n.text.length));
    return QString::fromUtf8(m_doc->m_body.constData() + n.text.offset, qsizetype(n.text.length));
}

// Scans all members in order and compares hashes before texts. In {"a":[1],"b":2} the key a is
// node 1 and its value node 2; that array's end is 4, the index of key b.
FastValue FastValue::member(QLatin1StringView key) const
{
    if (!m_doc)
        return {};
    const auto &nodes = m_doc->m_nodes;
    const FastDocument::Node &self = nodes[m_index];
    if (self.type != QJsonValue::Object)
        return {};
    uint32_t hash = hashSeed;
    for (char c : key)
        hash = hashStep(hash, static_cast<unsigned char>(c));
    FastValue found;
    uint32_t k = m_index + 1;
    for (uint32_t m = 0; m < self.count; ++m) {
        const FastDocument::Node &keyNode = nodes[k];
        if (keyNode.hash == hash && m_doc->keyEquals(keyNode, key))
            found = FastValue(m_doc, k + 1); // a repeated key: the last one wins
        k = nodes[k + 1].end;
    }
    return found;
}

// Objects and scalars give an empty range, so a loop over them runs zero times.
FastValue::Iterator FastValue::begin() const
{
    if (!m_doc || (type() != QJsonValue::Array))
        return end();
    return Iterator(m_doc, m_index + 1);
}

FastValue::Iterator FastValue::end() const
{
    if (!m_doc)
        return Iterator(nullptr, 0);
    // The last element's end equals the array's end, so stepping past it lands exactly here; an
    // empty array has end equal to its index plus one, the same as begin().
    return Iterator(m_doc, m_doc->m_nodes[m_index].end);
}

uint32_t FastValue::size() const
{
    if (!m_doc)
        return 0;
    const FastDocument::Node &n = m_doc->m_nodes[m_index];
    return n.type == QJsonValue::Array || n.type == QJsonValue::Object ? n.count : 0;
}

} // namespace quorlin::json
