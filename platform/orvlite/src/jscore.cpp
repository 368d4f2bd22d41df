/*
 * Keeps the process-wide core pointer and the rules for member tables. A table is a growing list
 * in which a member's id is its position plus one: defining a member appends it, resolving turns a
 * name into the id, and finding turns the id back into the entry if it fits the kind of use.
 */
#include <orvlite/jscore.h>

#include <atomic>
#include <cstdarg>

namespace orvlite {

namespace {
std::atomic<IORVJSCore*> g_core{nullptr};
}

IORVJSCore* GetORVJSCore()
{
    return g_core.load();
}

void SetORVJSCore(IORVJSCore* core)
{
    g_core.store(core);
}

void KJSMemberRegistry::mergeMembers(JSMemberTable* from, JSMemberTable* into)
{
    if (!from || !into || from == into)
        return;
    // Appended entries get ids after those already in the target, and a name present in both still
    // resolves to the target's earlier entry.
    into->members() += from->members();
}

int KJSMemberRegistry::resolveMember(JSMemberTable* table, const QString& key)
{
    if (!table)
        return -1;
    const QVector<JSMemberInfo>& members = table->members();
    for (int i = 0; i < members.size(); ++i) {
        if (members.at(i).name == key)
            return i + 1;
    }
    return -1;
}

const JSMemberInfo* KJSMemberRegistry::findMember(JSMemberTable* table, int memberId, int kind)
{
    // Ids run from 1 to the count, so the -1 of a failed resolve is turned away here too.
    if (!table || memberId < 1 || memberId > table->count())
        return nullptr;
    const JSMemberInfo& info = table->members().at(memberId - 1);
    // Properties are registered with their getter only; nothing answers a set.
    const bool matches = kind == JSMemberCall ? !info.isProperty : (kind == JSMemberGet && info.isProperty);
    return matches && info.handler ? &info : nullptr;
}

int KJSMemberRegistry::defineMember(JSMemberTable* table, const wchar_t* name, int isProperty, quint32 flags,
                                    int resultType, JSMemberHandler handler, int paramCount, ...)
{
    if (!table || !name || paramCount < 0)
        return -1;
    JSMemberInfo info;
    info.name = QString::fromWCharArray(name);
    info.isProperty = isProperty != 0;
    info.flags = flags;
    info.resultType = resultType;
    info.handler = handler;
    va_list specs;
    va_start(specs, paramCount);
    // The caller must pass exactly paramCount JSParamSpec values; va_arg cannot check their number
    // or type.
    for (int i = 0; i < paramCount; ++i)
        info.params.append(va_arg(specs, JSParamSpec));
    va_end(specs);
    table->members().append(info);
    return table->count();
}

} // namespace orvlite
