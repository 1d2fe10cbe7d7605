#pragma once
// A one-pass JSON reader for answer bodies.
//
// QJsonDocument builds a tree whose strings it keeps as UTF-8, and every read of a string
// converts it again; for a large home feed that doubles the work. `FastDocument` parses the body
// once into a flat array of nodes that point into the body, and a record's reading converts each
// string once, straight into its QString.
//
// It accepts exactly what QJsonDocument::fromJson accepts (same number forms, escapes, UTF-8
// checks, nesting limit and leading byte-order mark) and gives every value the same type and
// number as QJsonValue would (whole numbers in the 64-bit range are integers, a repeated key
// takes its last value), so decoding a body either way gives the same records. The fuzzer
// compares the two on arbitrary bytes.

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorlin::json {

class FastDocument;

class FastValue
{
public:
    FastValue() = default;

    QJsonValue::Type type() const;
    bool isObject() const { return type() == QJsonValue::Object; }
    bool isArray() const { return type() == QJsonValue::Array; }
    bool isNull() const { return type() == QJsonValue::Null; }
    bool isUndefined() const { return type() == QJsonValue::Undefined; }

    bool toBool() const;
    double toDouble() const;
    // The integer when the value is a whole number in the signed 64-bit range, else the default.
    qint64 toInteger(qint64 defaultValue = 0) const;
    QString toString() const;

    // Object member by key (the last one when a key repeats); an undefined value when absent.
    FastValue member(QLatin1StringView key) const;

    // Elements of an array (or the member values of an object) in order.
    class Iterator
    {
    public:
        FastValue operator*() const { return FastValue(m_doc, m_index); }
        Iterator &operator++();
        bool operator!=(const Iterator &o) const { return m_index != o.m_index; }

    private:
        friend class FastValue;
        Iterator(const FastDocument *doc, uint32_t index) : m_doc(doc), m_index(index) {}
        const FastDocument *m_doc;
        uint32_t m_index;
    };
    Iterator begin() const;
    Iterator end() const;
    uint32_t size() const;

private:
    friend class FastDocument;
    FastValue(const FastDocument *doc, uint32_t index) : m_doc(doc), m_index(index) {}
    const FastDocument *m_doc = nullptr;
    uint32_t m_index = 0;
};

class FastDocument
{
public:
    // std::nullopt when the body is not valid JSON.
    static std::optional<FastDocument> parse(const QByteArray &body);

    FastValue root() const { return FastValue(this, 0); }

    FastDocument(FastDocument &&) noexcept = default;
    FastDocument &operator=(FastDocument &&) noexcept = default;
    FastDocument(const FastDocument &) = delete;
    FastDocument &operator=(const FastDocument &) = delete;

private:
    friend class FastValue;
    friend class FastParser;
    FastDocument() = default;

    struct Node
    {
        uint8_t type = QJsonValue::Null; // a QJsonValue::Type
        uint8_t flags = 0;               // Bool: the value; Number: 1 when integer;
                                         // String: 1 when the text is in `m_unescaped` (UTF-16)
        uint32_t end = 0;                // index after this node's subtree
        uint32_t count = 0;              // Array: elements; Object: members
        uint32_t hash = 0;               // String: hash of its code units (keys)
        union {
            qint64 integer;
            double real;
            struct
            {
                uint32_t offset;
                uint32_t length; // bytes (in the body) or UTF-16 units (in m_unescaped)
            } text;
        };
        Node() : integer(0) {}
    };

    bool keyEquals(const Node &key, QLatin1StringView name) const;

    QByteArray m_body;
    std::vector<Node> m_nodes;
    std::u16string m_unescaped;
};

inline FastValue::Iterator &FastValue::Iterator::operator++()
{
    m_index = m_doc->m_nodes[m_index].end;
    return *this;
}

} // namespace quorlin::json
