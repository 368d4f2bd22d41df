#pragma once

#include <QString>
#include <QVariantMap>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

// The module's log line: "__ai_copilot__>func: <Class::operation>, <level>: <message>"
// under the tag "tessivane". A line stays one line: control characters of any text in it
// are written as their JSON escapes ("\n", "\r", "\u0000"). A payload (the message, a
// text piece, a map's JSON text) longer than 4096 UTF-16 units is cut there, followed by
// "... [cut: <full length> characters in all]", and only what the line keeps is made.
namespace ailog {

// The func of a line, widened once with what comes before it in every line: a handler
// keeps one for each operation it logs on a frequent path.
class Func
{
public:
    Func(const QString& className, const char* operation);
    // "__ai_copilot__>func: <Class>::<operation>, "
    const std::wstring& lead() const { return m_lead; }

private:
    std::wstring m_lead;
};

class LineWriter;

// The JSON text of the map a line wrote last, for a map that is mostly the very same one
// (a configuration the service keeps): while the map given shares its data with the one
// kept, it cannot differ from it (a shared map is copied before it changes), and its text
// is copied instead of written again. For one thread.
class JsonMemo
{
private:
    friend class LineWriter;
    friend class Piece;
    QVariantMap m_map;
    std::wstring m_text;
    bool m_kept = false;
};

// A part of a message, written straight into the wide line: a text, a literal, or a map as
// its compact JSON text (json()). It refers to what it was made of, for the line's call.
class Piece
{
public:
    Piece(const QString& text) : m_kind(Text), m_text(&text) {}
    template <std::size_t N>
    Piece(const wchar_t (&literal)[N]) : m_kind(Literal), m_literal(literal), m_length(N - 1)
    {
    }
    static Piece json(const QVariantMap& map, JsonMemo* memo);

    // Units the piece adds to a line, about.
    std::size_t estimate() const;
    void writeTo(LineWriter& line) const;

private:
    enum Kind { Text, Literal, Json };
    Piece() = default;
    Kind m_kind = Text;
    const QString* m_text = nullptr;
    const wchar_t* m_literal = nullptr;
    std::size_t m_length = 0;
    const QVariantMap* m_map = nullptr;
    JsonMemo* m_memo = nullptr;
};

inline Piece json(const QVariantMap& map)
{
    return Piece::json(map, nullptr);
}
inline Piece json(const QVariantMap& map, JsonMemo& memo)
{
    return Piece::json(map, &memo);
}

void info(const QString& func, const QString& message);
void warning(const QString& func, const QString& message);
// The message made of its pieces, e.g. info(func, {L"params: ", ailog::json(params)}).
void info(const Func& func, std::initializer_list<Piece> message);
void warning(const Func& func, std::initializer_list<Piece> message);
void info(const QString& func, std::initializer_list<Piece> message);
void warning(const QString& func, std::initializer_list<Piece> message);

// A line of a component's own tag and format, written as the module's lines are: a
// control character as its JSON escape, the line cut at the payload bound.
void infoUnder(const wchar_t* tag, const QString& line);

// "<Class>::<operation>", the func of a line.
QString qualified(const QString& className, const char* operation);
// The funcs of one class's lines: a handler's file keeps one,
// `const ailog::ClassFuncs func(QStringLiteral("KChatSessionHandle"));`, and names each
// line's func func("operation"), qualified(className, operation).
class ClassFuncs
{
public:
    explicit ClassFuncs(QString className) : m_className(std::move(className)) {}
    QString operator()(const char* operation) const { return qualified(m_className, operation); }

private:
    QString m_className;
};
// Copilot and chat session lines lead with their ids.
QString copilotPrefix(const QString& copilotId);
QString chatSessionPrefix(const QString& copilotId, const QString& chatSessionKey);
} // namespace ailog
