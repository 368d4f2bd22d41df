#pragma once

// The extension-object framework every JavaScript object of the module is built on.
//
//   KJCUnknownWarp<IJSExtentionObject>       identity and reference count (oleauto::KComObject)
//   KJCExtentionObjBase                      user-data pointer, mark, routing
//   KJCExtendJsObj<T>                        per class: class id, member table   (plain objects)
//   KJCExtendJsObj_EventBase<T>              event dispatcher
//   KJCExtendJsEventObj<T>                   the four event methods              (event objects)
//   KJCExtendJsObj_VaraintUserData<T>        one user-data value                 (id-carrying objects)
//
// A class T derives from one of the three leaves and supplies `static KJSMemberList members()`,
// its member table (kjsmembers.h): each method bound to `int Handle::name(kjs::Call&)` of
// the handle that does the work (kjscall.h). Start there.

#include <atomic>
#include <type_traits>

#include <orvlite/jscore.h>

#include "kjcunknownwarp.h"
#include "kjsmembers.h"
#include "ksingleton.h"

class KJCExtentionObjBase : public KJCUnknownWarp<IJSExtentionObject>
{
public:
    KJSVariant* STDMETHODCALLTYPE getUserData() override { return m_userDataPtr; }
    void STDMETHODCALLTYPE onAttach() override {}
    void STDMETHODCALLTYPE setUserData(KJSVariant* userData) override { m_userDataPtr = userData; }
    void STDMETHODCALLTYPE getMark(int* mark) override
    {
        if (mark)
            *mark = m_mark;
    }
    void STDMETHODCALLTYPE setMark(int mark) override { m_mark = mark; }

    // The class's event dispatcher; only event objects have one.
    virtual IJSEventDispatcher* eventDispatcher() { return nullptr; }

protected:
    using BuildMembers = void (*)(IJSRegistry*, JSMemberTable*);

    bool answers(REFIID riid) const override { return riid == IID_IJSExtentionObject; }
    void STDMETHODCALLTYPE destroy() override { delete this; }

    static int classIdOf(std::atomic<int>& classId);
    static int resolveIn(JSMemberTable* table, BuildMembers build, const QString& key);
    int route(JSMemberTable* table, JSMemberKind kind, const JSCallContext* context, int memberId,
              JSApiArguments* arguments, KJSVariant* value, KJSVariant* result, KJSVariant* hostValue,
              KJSVariant* error);

private:
    KJSVariant* m_userDataPtr = nullptr;
    qint32 m_mark = 0;
};

namespace kjs {
// The four event methods every event class registers after its own members.
KJSMemberList eventMembers();
// Fires an event from native code, in the empty context.
void dispatchNative(IJSEventDispatcher* dispatcher, const QString& eventName, const KJSVariantList& arguments);
} // namespace kjs

template <class T>
class KJCExtendJsObj : public KJCExtentionObjBase
{
public:
    static constexpr bool kIsEventObject = false;

    int STDMETHODCALLTYPE getClassId() override { return classIdOf(classIdStorage()); }

    int STDMETHODCALLTYPE getProperty(const JSCallContext* context, int memberId, KJSVariant* hostValue,
                                      KJSVariant* result, KJSVariant* error) override
    {
        return route(memberTable(), JSMemberGet, context, memberId, nullptr, nullptr, result, hostValue, error);
    }
    int STDMETHODCALLTYPE setProperty(const JSCallContext* context, int memberId, KJSVariant* value,
                                      KJSVariant* error) override
    {
        return route(memberTable(), JSMemberSet, context, memberId, nullptr, value, nullptr, nullptr, error);
    }
    int STDMETHODCALLTYPE callMethod(const JSCallContext* context, int memberId, JSApiArguments* arguments,
                                     KJSVariant* result, KJSVariant* hostValue, KJSVariant* error) override
    {
        return route(memberTable(), JSMemberCall, context, memberId, arguments, nullptr, result, hostValue, error);
    }
    int STDMETHODCALLTYPE resolveMember(const KJSVariant*, const QString& key) override
    {
        return resolveIn(memberTable(), &buildMembers, key);
    }

    // Per-class table, made on first use and kept until exit.
    static JSMemberTable* memberTable()
    {
        static JSMemberTable table;
        return &table;
    }

protected:
    static std::atomic<int>& classIdStorage()
    {
        static std::atomic<int> classId{-1};
        return classId;
    }

private:
    static void buildMembers(IJSRegistry* registry, JSMemberTable* table)
    {
        kjs::defineMembers(registry, table, T::members());
        if constexpr (T::kIsEventObject)
            kjs::defineMembers(registry, table, kjs::eventMembers());
    }
};

template <class T>
class KJCExtendJsObj_EventBase : public KJCExtendJsObj<T>
{
public:
    static constexpr bool kIsEventObject = true;

    // Asked from the core once, then kept.
    IJSEventDispatcher* eventDispatcher() override
    {
        if (!m_eventDispatcher) {
            IORVJSCore* core = orvlite::GetORVJSCore();
            IJSEventDispatcherFactory* factory = core ? core->getEventDispatcherFactory() : nullptr;
            if (factory)
                m_eventDispatcher = factory->getDispatcher(this->getClassId());
        }
        return m_eventDispatcher;
    }

private:
    IJSEventDispatcher* m_eventDispatcher = nullptr;
};

template <class T>
class KJCExtendJsEventObj : public KJCExtendJsObj_EventBase<T>
{
public:
    void dispatchNative(const QString& eventName, const KJSVariantList& arguments)
    {
        kjs::dispatchNative(this->eventDispatcher(), eventName, arguments);
    }
};

template <class T>
class KJCExtendJsObj_VaraintUserData : public KJCExtendJsObj<T>
{
public:
    ~KJCExtendJsObj_VaraintUserData() override { m_userData.clear(); }

    // A new object carrying the text, handed to JavaScript as the result value; the
    // first reference passes to the host. Answers the registry's attachObject, or 1
    // when there is no core (the object is then released again).
    static int handOut(KJSVariant* result, const QString& text)
    {
        T* object = new T;
        object->setMark(1);
        object->m_userData = KJSVariant::fromString(text);
        IJSRegistry* registry = kjs::registry();
        if (!registry) {
            object->Release();
            return 1;
        }
        return registry->attachObject(object, result, &object->m_userData, 0);
    }

private:
    KJSVariant m_userData;
};

namespace kjs {

// Hands out a process-wide object: mark 3, one more reference, attachObject.
int handOutSingleton(KJCExtentionObjBase* object, KJSVariant* result);

// Getter of a property whose value is a process-wide object of class T.
template <class T>
int singletonGetter(IJSExtentionObject*, const JSCallContext*, KJSVariant* result, KJSVariant*)
{
    handOutSingleton(processObject<T>(), result);
    return 0;
}

} // namespace kjs
