#pragma once

// A host JavaScript core that records what the module asks of it. One instance serves
// the whole test process (event objects keep the dispatcher they were given for ever),
// installed by the test main; reset() clears the records between tests.

#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QVariant>

#include <orvlite/jscore.h>

struct RecordedEvent
{
    QString operation; // "add", "remove" or "dispatch"
    QString name;
    JSCallContext context;
    KJSVariantList arguments; // listener for add/remove, the argument list for dispatch
};

class RecordingDispatcher final : public IJSEventDispatcher
{
public:
    int addListener(const QString& eventName, const JSCallContext* context, const KJSVariant& listener,
                    KJSVariant* error) override;
    int removeListener(const QString& eventName, const JSCallContext* context, const KJSVariant& listener,
                       KJSVariant* error) override;
    void dispatch(const QString& eventName, const JSCallContext* context, const KJSVariantList& arguments) override;
    int getAllEventInfo(KJSVariant* result) override;

    std::vector<RecordedEvent> events;
    int addStatus = 0;
};

struct RecordedCall
{
    JSCallContext context;
    KJSVariant function;
    KJSVariantList arguments;
    int flag = 0;
};

struct RecordedAttach
{
    IJSExtentionObject* object = nullptr;
    KJSVariant* userData = nullptr;
    int flags = 0;
};

class RecordingCore : public IORVJSCore, public IJSFunctionCaller, public IJSClassIdFactory,
                      public IJSEventDispatcherFactory, public orvlite::KJSMemberRegistry
{
public:
    RecordingCore();
    virtual ~RecordingCore();

    IJSFunctionCaller* getFunctionCaller() override { return offerFunctionCaller ? this : nullptr; }
    IJSClassIdFactory* getClassIdFactory() override { return this; }
    IJSEventDispatcherFactory* getEventDispatcherFactory() override { return this; }
    IJSRegistry* getRegistry() override { return this; }

    int callFunction(const JSCallContext* context, const KJSVariant& function, const KJSVariantList& arguments,
                     int flag) override;
    int newClassId(int first, int second) override;
    IJSEventDispatcher* getDispatcher(int classId) override;

    // Stores the user data with setUserData, runs the attach hook, and makes the target
    // hold the object; the handed-over reference is released by reset() or at exit.
    int attachObject(IJSExtentionObject* object, KJSVariant* target, KJSVariant* userData, int flags) override;
    int completeCall(const JSCallContext* context, KJSVariant* result, KJSVariant* hostValue) override;

    void reset();

    bool offerFunctionCaller = true;
    // attachObject throws, as a failing host might.
    bool throwOnAttach = false;
    std::vector<RecordedCall> calls;
    std::vector<RecordedAttach> attaches;
    int classIdRequests = 0;
    int completeCalls = 0;
    // The result the last completed call handed the core (objects not kept), and whether
    // it handed one.
    KJSVariant lastCompletedResult;
    bool lastCompletedHadResult = false;
    std::map<int, std::unique_ptr<RecordingDispatcher>> dispatchers;

private:
    int m_nextClassId = 100;
};

// The process's recording core.
RecordingCore& testCore();
