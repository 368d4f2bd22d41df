#pragma once

// The host's JavaScript core as an extension module sees it. A host installs its core
// with orvlite::SetORVJSCore; GetORVJSCore answers it, or null before that.
// The interfaces have protected, non-virtual destructors: a virtual one would take slots
// (two under GCC) before the operations, which the module calls by their order; the host
// owns every service object and deletes it as its own type.

#include <QString>
#include <QVector>

#include "jsextension.h"
#include "jsonvalue.h"

// One registered member, as the registry keeps it.
struct JSMemberInfo
{
    QString name;
    bool isProperty = false;
    quint32 flags = 0;
    qint32 resultType = 0;
    JSMemberHandler handler = nullptr;
    QVector<JSParamSpec> params;
};

// Per-class member table; the module reads only its element count.
class ORVLITE_API JSMemberTable
{
public:
    int count() const { return m_members.size(); }
    const QVector<JSMemberInfo>& members() const { return m_members; }
    QVector<JSMemberInfo>& members() { return m_members; }

private:
    QVector<JSMemberInfo> m_members;
};

struct IJSFunctionCaller
{
    virtual int callFunction(const JSCallContext* context, const KJSVariant& function,
                             const KJSVariantList& arguments, int flag) = 0;

protected:
    ~IJSFunctionCaller() = default;
};

// {319FC3E8-66A8-44BD-A363-82D06C3474E6}: what a page function the core handed over (a
// function argument's VT_UNKNOWN) may also answer, where the core queues callFunction's
// calls to the page instead of running them at once. queuedCalls counts the calls of this
// function that are queued and have not run; cancelQueuedCalls drops them: its owner is
// gone (the page destroyed the object), so nothing of it may reach the page any more, not
// even an answer already on its way. Releasing the function alone does not: a queued call
// of a callback the page replaced still runs. A core that runs every call at once need not
// answer it.
inline constexpr IID IID_IJSPageFunction = {0x319FC3E8, 0x66A8, 0x44BD, {0xA3, 0x63, 0x82, 0xD0, 0x6C, 0x34, 0x74, 0xE6}};

struct IJSPageFunction : public IUnknown
{
    virtual int STDMETHODCALLTYPE queuedCalls() = 0;
    virtual void STDMETHODCALLTYPE cancelQueuedCalls() = 0;

protected:
    ~IJSPageFunction() = default;
};

struct IJSClassIdFactory
{
    virtual int newClassId(int first, int second) = 0;

protected:
    ~IJSClassIdFactory() = default;
};

struct IJSEventDispatcher
{
    virtual int addListener(const QString& eventName, const JSCallContext* context, const KJSVariant& listener,
                            KJSVariant* error) = 0;
    virtual int removeListener(const QString& eventName, const JSCallContext* context, const KJSVariant& listener,
                               KJSVariant* error) = 0;
    virtual void dispatch(const QString& eventName, const JSCallContext* context, const KJSVariantList& arguments) = 0;
    virtual int getAllEventInfo(KJSVariant* result) = 0;

protected:
    ~IJSEventDispatcher() = default;
};

struct IJSEventDispatcherFactory
{
    virtual IJSEventDispatcher* getDispatcher(int classId) = 0;

protected:
    ~IJSEventDispatcherFactory() = default;
};

struct IJSRegistry
{
    // Turns the object into the target value; the host stores userData with setUserData.
    virtual int attachObject(IJSExtentionObject* object, KJSVariant* target, KJSVariant* userData, int flags) = 0;
    virtual int completeCall(const JSCallContext* context, KJSVariant* result, KJSVariant* hostValue) = 0;
    virtual void mergeMembers(JSMemberTable* from, JSMemberTable* into) = 0;
    // Member id of the key, or -1.
    virtual int resolveMember(JSMemberTable* table, const QString& key) = 0;
    virtual const JSMemberInfo* findMember(JSMemberTable* table, int memberId, int kind) = 0;
    // Followed by paramCount JSParamSpec records, by value.
    virtual int defineMember(JSMemberTable* table, const wchar_t* name, int isProperty, quint32 flags,
                             int resultType, JSMemberHandler handler, int paramCount, ...) = 0;

protected:
    ~IJSRegistry() = default;
};

struct IORVJSCore
{
    virtual IJSFunctionCaller* getFunctionCaller() = 0;
    virtual IJSClassIdFactory* getClassIdFactory() = 0;
    virtual IJSEventDispatcherFactory* getEventDispatcherFactory() = 0;
    virtual IJSRegistry* getRegistry() = 0;

protected:
    ~IORVJSCore() = default;
};

namespace orvlite {
ORVLITE_API IORVJSCore* GetORVJSCore();
// Installs the process's core (null uninstalls); the caller keeps ownership.
ORVLITE_API void SetORVJSCore(IORVJSCore* core);

// The member bookkeeping every core shares: defineMember appends, mergeMembers appends
// the new table's members, member ids are positions counted from 1. Cores add how
// objects reach their pages (attachObject, completeCall).
class ORVLITE_API KJSMemberRegistry : public IJSRegistry
{
public:
    void mergeMembers(JSMemberTable* from, JSMemberTable* into) override;
    int resolveMember(JSMemberTable* table, const QString& key) override;
    const JSMemberInfo* findMember(JSMemberTable* table, int memberId, int kind) override;
    int defineMember(JSMemberTable* table, const wchar_t* name, int isProperty, quint32 flags, int resultType,
                     JSMemberHandler handler, int paramCount, ...) override;
};
} // namespace orvlite
