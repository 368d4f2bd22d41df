/*
 * Builds the member records of a class's table and hands them to the host's registry. method and
 * property each fill one KJSMember, concat joins lists of them, and defineMembers registers the
 * finished list record by record. Method handlers and property getters are cast to one common
 * handler type, so isProperty is what still tells them apart at registration.
 */
#include "kjsmembers.h"

#include <algorithm>

namespace kjs {

KJSMember method(const wchar_t* name, quint32 flags, qint32 resultType, JSMethodHandler handler,
                 std::initializer_list<JSParamSpec> params)
{
    // Debug builds stop on more than six parameters; otherwise the count is cut to six, so copy_n
    // stays within the params array and the rest are dropped.
    Q_ASSERT(params.size() <= size_t(KJSMember::kMaxParams));
    KJSMember member;
    member.name = name;
    member.flags = flags;
    member.resultType = resultType;
    member.handler = reinterpret_cast<JSMemberHandler>(handler);
    member.paramCount = int(std::min(params.size(), size_t(KJSMember::kMaxParams)));
    std::copy_n(params.begin(), member.paramCount, member.params);
    return member;
}

KJSMember property(const wchar_t* name, JSPropertyGetter getter, quint32 flags, qint32 resultType)
{
    // paramCount keeps its default of 0, so a property is registered through the case without
    // trailing records.
    KJSMember member;
    member.name = name;
    member.isProperty = true;
    member.flags = flags;
    member.resultType = resultType;
    member.handler = reinterpret_cast<JSMemberHandler>(getter);
    return member;
}

KJSMemberList concat(std::initializer_list<KJSMemberList> parts)
{
    KJSMemberList all;
    for (const KJSMemberList& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

void defineMembers(IJSRegistry* registry, JSMemberTable* table, const KJSMemberList& members)
{
    if (!registry || !table)
        return;
    for (const KJSMember& m : members) {
        const JSParamSpec* p = m.params;
        const int property = m.isProperty ? 1 : 0;
        // The registry takes the parameter records as trailing arguments by value.
        switch (m.paramCount) {
        case 0: registry->defineMember(table, m.name, property, m.flags, m.resultType, m.handler, 0); break;
        case 1: registry->defineMember(table, m.name, property, m.flags, m.resultType, m.handler, 1, p[0]); break;
        case 2: registry->defineMember(table, m.name, property, m.flags, m.resultType, m.handler, 2, p[0], p[1]); break;
        case 3:
            registry->defineMember(table, m.name, property, m.flags, m.resultType, m.handler, 3, p[0], p[1], p[2]);
            break;
        case 4:
            registry->defineMember(table, m.name, property, m.flags, m.resultType, m.handler, 4, p[0], p[1], p[2],
                                   p[3]);
            break;
        case 5:
            registry->defineMember(table, m.name, property, m.flags, m.resultType, m.handler, 5, p[0], p[1], p[2],
                                   p[3], p[4]);
            break;
        // Stands for six parameters, the most that method lets through. Raising kMaxParams needs a
        // further case here, or the extra records would not reach the registry.
        default:
            registry->defineMember(table, m.name, property, m.flags, m.resultType, m.handler, 6, p[0], p[1], p[2],
                                   p[3], p[4], p[5]);
            break;
        }
    }
}

} // namespace kjs
