#include "kscenarioschema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>

struct KSchema::Node
{
    Kind kind = Kind::Any;
    QJsonValue exact;
    Members members;
    bool open = false;
    std::vector<KSchema> children; // the element, value or choices
    // A map's member names, when they are not free.
    QStringList names;
    QString elsewhere;
};

namespace {

QString join(const QString& path, const QString& key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

// The value as a page author wrote it, cut short when long.
QString shown(const QJsonValue& value)
{
    // QJsonDocument writes only arrays and objects at the top, so the value is wrapped in an array
    // and the brackets are cut off again: ["abc"] becomes "abc" with its quotes kept.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    text = text.mid(1, text.size() - 2);
    QString out = QString::fromUtf8(text);
    // 57 characters and three dots make 60, so the limit holds after cutting too.
    if (out.size() > 60)
        out = out.left(57) + QStringLiteral("...");
    return out;
}

} // namespace

KSchema KSchema::make(Kind kind)
{
    auto node = std::make_shared<Node>();
    node->kind = kind;
    return KSchema(node);
}

KSchema KSchema::any() { return make(Kind::Any); }
KSchema KSchema::boolean() { return make(Kind::Boolean); }
KSchema KSchema::integer() { return make(Kind::Integer); }
KSchema KSchema::number() { return make(Kind::Number); }
KSchema KSchema::string() { return make(Kind::String); }
KSchema KSchema::null() { return make(Kind::Null); }

KSchema KSchema::exactly(const QJsonValue& value)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::Exactly;
    node->exact = value;
    return KSchema(node);
}

KSchema KSchema::object(Members members)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::Object;
    node->members = std::move(members);
    return KSchema(node);
}

KSchema KSchema::mapOf(const KSchema& value)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::Map;
    node->children = {value};
    return KSchema(node);
}

KSchema KSchema::namedFrom(const QStringList& names, const QString& elsewhere) const
{
    auto node = std::make_shared<Node>(*m_node);
    node->names = names;
    node->elsewhere = elsewhere;
    return KSchema(node);
}

QString KSchema::closest(const QString& name, const QStringList& names)
{
    // Levenshtein distance, one row at a time.
    auto distance = [](const QString& a, const QString& b) {
        std::vector<int> row(size_t(b.size()) + 1);
        for (int j = 0; j <= b.size(); ++j)
            row[size_t(j)] = j;
        for (int i = 1; i <= a.size(); ++i) {
            int diagonal = row[0];
            row[0] = i;
            for (int j = 1; j <= b.size(); ++j) {
                const int above = row[size_t(j)];
                row[size_t(j)] = std::min({above + 1, row[size_t(j) - 1] + 1,
                                           diagonal + (a.at(i - 1) == b.at(j - 1) ? 0 : 1)});
                diagonal = above;
            }
        }
        return row[size_t(b.size())];
    };
    QString best;
    int bestDistance = 0;
    for (const QString& candidate : names) {
        const int d = distance(name, candidate);
        if (best.isEmpty() || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

KSchema KSchema::arrayOf(const KSchema& element)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::Array;
    node->children = {element};
    return KSchema(node);
}

KSchema KSchema::either(std::vector<KSchema> choices)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::Either;
    node->children = std::move(choices);
    return KSchema(node);
}

KSchema KSchema::open() const
{
    // Works on a copy because the node may be shared by other schemas, which must stay closed. The
    // copy is shallow: nested shapes keep their own open setting.
    auto node = std::make_shared<Node>(*m_node);
    node->open = true;
    return KSchema(node);
}

bool KSchema::sameKind(const QJsonValue& value) const
{
    switch (m_node->kind) {
    case Kind::Any:
        return true;
    case Kind::Boolean:
        return value.isBool();
    case Kind::Integer:
        // JSON has one number type, so an integer is a number without a fraction: 3 and 3.0 pass,
        // 3.5 does not.
        return value.isDouble() && std::trunc(value.toDouble()) == value.toDouble();
    case Kind::Number:
        return value.isDouble();
    case Kind::String:
        return value.isString();
    case Kind::Null:
        return value.isNull();
    case Kind::Exactly:
        return value == m_node->exact;
    case Kind::Object:
    case Kind::Map:
        return value.isObject();
    case Kind::Array:
        return value.isArray();
    case Kind::Either:
        // Compares only the kind at the top of each choice, not its contents. Without choices
        // nothing fits.
        for (const KSchema& choice : m_node->children) {
            if (choice.sameKind(value))
                return true;
        }
        return false;
    }
    return false;
}

QString KSchema::expected() const
{
    switch (m_node->kind) {
    case Kind::Any:
        return QStringLiteral("any value");
    case Kind::Boolean:
        return QStringLiteral("a boolean");
    case Kind::Integer:
        return QStringLiteral("an integer");
    case Kind::Number:
        return QStringLiteral("a number");
    case Kind::String:
        return QStringLiteral("a string");
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Exactly:
        return shown(m_node->exact);
    case Kind::Object:
    case Kind::Map:
        return QStringLiteral("an object");
    case Kind::Array:
        return QStringLiteral("an array");
    case Kind::Either: {
        QStringList names;
        // A string or null choice reads "a string or null".
        for (const KSchema& choice : m_node->children)
            names.append(choice.expected());
        return names.join(QStringLiteral(" or "));
    }
    }
    return QString();
}

QString KSchema::check(const QJsonValue& value, const QString& path) const
{
    const QString where = path.isEmpty() ? QStringLiteral("the scenario") : path;
    if (!sameKind(value))
        return QStringLiteral("%1: expected %2, got %3").arg(where, expected(), shown(value));
    switch (m_node->kind) {
    case Kind::Either:
        for (const KSchema& choice : m_node->children) {
            if (choice.sameKind(value))
                return choice.check(value, path);
        }
        return QString();
    case Kind::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const auto member = std::find_if(m_node->members.cbegin(), m_node->members.cend(),
                                             [&](const auto& m) { return m.first == it.key(); });
            if (member == m_node->members.cend()) {
                if (m_node->open)
                    continue;
                QStringList known;
                for (const auto& m : m_node->members)
                    known.append(m.first);
                return QStringLiteral("%1: unknown key (known keys: %2)")
                    .arg(join(path, it.key()), known.join(QStringLiteral(", ")));
            }
            const QString error = member->second.check(it.value(), join(path, it.key()));
            if (!error.isEmpty())
                return error;
        }
        return QString();
    }
    case Kind::Map: {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!m_node->names.isEmpty() && !m_node->names.contains(it.key()))
                return QStringLiteral("%1: unknown name (closest known: \"%2\"; %3)")
                    .arg(join(path, it.key()), closest(it.key(), m_node->names), m_node->elsewhere);
            const QString error = m_node->children.front().check(it.value(), join(path, it.key()));
            if (!error.isEmpty())
                return error;
        }
        return QString();
    }
    case Kind::Array: {
        const QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i) {
            const QString error = m_node->children.front().check(array.at(i), QStringLiteral("%1[%2]").arg(where).arg(i));
            if (!error.isEmpty())
                return error;
        }
        return QString();
    }
    default:
        return QString();
    }
}
