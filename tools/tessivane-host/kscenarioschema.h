#pragma once

// The shape a scenario value must have. Every section of the scenario declares its
// members with these, and one check walks the whole file: unknown members and values of
// the wrong type are refused with their JSON path (copilot_manager.auto_answer: ...).

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class KSchema
{
public:
    using Members = std::vector<std::pair<QString, KSchema>>;

    static KSchema any();
    static KSchema boolean();
    static KSchema integer();
    static KSchema number();
    static KSchema string();
    static KSchema null();
    // Only `value` itself (e.g. false).
    static KSchema exactly(const QJsonValue& value);
    // An object with these members, each optional; other members are refused.
    static KSchema object(Members members);
    // An object whose member names are free and whose values all have this shape.
    static KSchema mapOf(const KSchema& value);
    static KSchema arrayOf(const KSchema& element);
    // The first choice whose kind of value fits decides.
    static KSchema either(std::vector<KSchema> choices);

    // The same object shape, also taking members it does not name (passed on unchecked).
    KSchema open() const;
    // The same map, whose member names must be among `names`: another is refused, naming
    // the closest known name and `elsewhere` (where such a member goes instead).
    KSchema namedFrom(const QStringList& names, const QString& elsewhere) const;

    // The name of `names` closest to `name` (fewest letters changed); empty when none.
    static QString closest(const QString& name, const QStringList& names);

    // Empty when the value fits, otherwise "path: what is wrong".
    QString check(const QJsonValue& value, const QString& path = QString()) const;

private:
    enum class Kind { Any, Boolean, Integer, Number, String, Null, Exactly, Object, Map, Array, Either };
    struct Node;
    explicit KSchema(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
    static KSchema make(Kind kind);
    bool sameKind(const QJsonValue& value) const;
    QString expected() const;

    std::shared_ptr<const Node> m_node;
};
