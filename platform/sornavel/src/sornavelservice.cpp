/*
 * Answers the requests sent through channels, from a loaded scenario or from built-in plans, with
 * faults applied on top. ServicePrivate::submit records a request, plans its answers and posts one
 * job per answer to the worker; the job builds the values and passes them to ChannelBase::deliver.
 * A request stays in the outstanding list until its expected answers have run their course or its
 * channel is removed. One mutex guards the scenario, the records, the channels and that list, and
 * it is released before the request observer runs or a channel is deleted. Service is a thin
 * public layer over this shared state.
 */
#include "sornavelservice_p.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QUuid>
#include <QtGlobal>

#include <algorithm>

#include <orvlite/kjsontext.h>

#include "sornavelchannels_p.h"

namespace sornavel {
namespace {

// One answer as planned when the request arrives; its values are produced on the worker.
struct PlannedAnswer
{
    // Scripted carries its finished values with it; the other kinds are built by produce from the
    // fields below and the delivery.
    enum Kind { Scripted, Echo, Chunk, NewChatSession };
    Kind kind = Echo;
    int delayMs = 0;
    QVariantMap values;
    int index = 0;
    QString text;
    bool finished = true;
    // Faults: how the answer reaches the page, and whether it is one the request waits for.
    ChannelBase::Route route = ChannelBase::Route::Channel;
    // An uncounted answer is delivered under serial 0. Real serials start at 1, so it cannot
    // settle a request.
    bool counted = true;
};

const QStringList kStreamPieces = {QStringLiteral("Hello"), QStringLiteral(", "), QStringLiteral("world.")};
constexpr int kStreamStepMs = 2;

bool isStreamed(const QString& method)
{
    return method == QLatin1String("send_completion_msg") || method == QLatin1String("send_completion_vy_msg");
}

// The plan for a method without a script. A streamed method gets three chunks with delays 0, 2 and
// 2 ms, due 0, 2 and 4 ms after the request, the third one marked finished; another method gets a
// single answer with no delay.
QList<PlannedAnswer> builtInPlan(const QString& method)
{
    QList<PlannedAnswer> plan;
    if (isStreamed(method)) {
        for (int i = 0; i < kStreamPieces.size(); ++i) {
            PlannedAnswer answer;
            answer.kind = PlannedAnswer::Chunk;
            answer.delayMs = i == 0 ? 0 : kStreamStepMs;
            answer.index = i;
            answer.text = kStreamPieces.at(i);
            answer.finished = i == kStreamPieces.size() - 1;
            plan.append(answer);
        }
    } else {
        PlannedAnswer answer;
        answer.kind = method == QLatin1String("get_chat_session") ? PlannedAnswer::NewChatSession : PlannedAnswer::Echo;
        plan.append(answer);
    }
    return plan;
}

// Qt's JSON values inside a request's parameters as the plain values they stand for, which
// writeJson writes in one pass (with them, the whole text would go through Qt's JSON).
QVariant plainJson(const QVariant& value)
{
    // The Qt JSON types convert their whole content in one call. Plain maps and lists are walked
    // instead, since a JSON value can sit at any depth inside them; other types pass through as
    // they are.
    switch (value.userType()) {
    case QMetaType::QJsonObject:
        return value.toJsonObject().toVariantMap();
    case QMetaType::QJsonArray:
        return value.toJsonArray().toVariantList();
    case QMetaType::QJsonValue:
        return value.toJsonValue().toVariant();
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            *it = plainJson(*it);
        return map;
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant& item : list)
            item = plainJson(item);
        return list;
    }
    default:
        return value;
    }
}

// Called from the worker's job, so the sending thread does not pay for writing the JSON.
QVariantMap produce(const PlannedAnswer& answer, const Delivery& delivery)
{
    if (answer.kind == PlannedAnswer::Scripted)
        return answer.values;

    QVariantMap data;
    if (answer.kind == PlannedAnswer::NewChatSession) {
        data.insert(QStringLiteral("chat_sess_id"), QUuid::createUuid().toString(QUuid::Id128));
    } else {
        data.insert(QStringLiteral("member"), delivery.member);
        data.insert(QStringLiteral("method"), delivery.method);
        data.insert(QStringLiteral("params"), plainJson(delivery.params));
        if (answer.kind == PlannedAnswer::Chunk) {
            data.insert(QStringLiteral("index"), answer.index);
            data.insert(QStringLiteral("text"), answer.text);
        }
    }
    QVariantMap values;
    values.insert(QStringLiteral("error_code"), QString());
    values.insert(QStringLiteral("error_message"), QString());
    values.insert(QStringLiteral("msg_finished"), answer.finished);
    values.insert(QStringLiteral("data"), orvlite::writeJson(data).toUtf8());
    return values;
}

// The plan as the fault changes it; *expected: how many answers the request then waits for
// (a silent request keeps waiting for those that never come).
void applyFault(const Fault& fault, QList<PlannedAnswer>* plan, int* expected)
{
    *expected = plan->size();
    switch (fault.kind) {
    // *expected keeps the full size on purpose. With three answers and after = 1, one answer comes
    // while the request waits for three, so it stays outstanding until its channel is removed.
    case Fault::Silent:
        if (fault.after < plan->size())
            plan->erase(plan->begin() + fault.after, plan->end());
        return;
    case Fault::Error: {
        PlannedAnswer error;
        error.kind = PlannedAnswer::Scripted;
        // Takes the pace of the answer it replaces, which must be read before the erase below.
        // With chunks delayed 0, 2 and 2 ms and after = 1, the first chunk comes at 0 ms, the
        // error at 2 ms, and two answers are expected. When "after" reaches the plan's size, the
        // error follows the last answer without delay.
        error.delayMs = fault.after < plan->size() ? plan->at(fault.after).delayMs : 0;
        error.values = {{QStringLiteral("error_code"), fault.errorCode},
                        {QStringLiteral("error_message"), fault.errorMessage},
                        {QStringLiteral("msg_finished"), true}};
        if (fault.after < plan->size())
            plan->erase(plan->begin() + fault.after, plan->end());
        plan->append(error);
        *expected = plan->size();
        return;
    }
    // The copy has no delay of its own, so it falls due together with its original, and the worker
    // runs equal times in posting order. Both count: three answers become six expected.
    case Fault::Double: {
        QList<PlannedAnswer> doubled;
        for (const PlannedAnswer& answer : qAsConst(*plan)) {
            doubled.append(answer);
            PlannedAnswer again = answer;
            again.delayMs = 0;
            doubled.append(again);
        }
        *plan = doubled;
        *expected = plan->size();
        return;
    }
    case Fault::Reorder: {
        // The contents reversed, the pace kept.
        QList<PlannedAnswer> reversed(*plan);
        std::reverse(reversed.begin(), reversed.end());
        // The delays are read from the plan in its old order, which is why it is replaced only
        // afterwards. Three chunks then come as 2, 1, 0 at 0, 2 and 4 ms, the finished one first.
        for (int i = 0; i < plan->size(); ++i)
            reversed[i].delayMs = plan->at(i).delayMs;
        *plan = reversed;
        return;
    }
    // The stray takes over the delay and the real answer follows with none, so the real one keeps
    // its original time. Strays are not counted: three answers make six plan entries, but three
    // are still expected.
    case Fault::UnknownTask: {
        QList<PlannedAnswer> withStrays;
        for (const PlannedAnswer& answer : qAsConst(*plan)) {
            PlannedAnswer stray = answer;
            stray.route = ChannelBase::Route::Stray;
            stray.counted = false;
            withStrays.append(stray);
            PlannedAnswer real = answer;
            real.delayMs = 0;
            withStrays.append(real);
        }
        *plan = withStrays;
        return;
    }
    case Fault::AfterDestroy:
        for (PlannedAnswer& answer : *plan)
            answer.route = ChannelBase::Route::Outliving;
        return;
    }
}

ServicePrivate* g_live = nullptr;

// Post routines run while the application object is being destroyed, and the service may have gone
// by then, hence the check.
void stopWithApplication()
{
    if (g_live)
        g_live->shutdown();
}

void registerAtLoad()
{
    Service::registerMetaTypes();
}
// Runs while the library's statics are initialised, so the types are registered even if nobody has
// asked for Service::instance() yet. The constructor's repeated call is harmless: registering a
// type again yields the same id.
Q_CONSTRUCTOR_FUNCTION(registerAtLoad)

} // namespace

// --- ServicePrivate -------------------------------------------------------------------

ServicePrivate* liveService()
{
    return g_live;
}

// Returns a copy, so the caller can run the observer with the mutex free while setObservers
// replaces the original.
Service::AnswerObserver ServicePrivate::answerObserver() const
{
    QMutexLocker lock(&mutex);
    return onAnswer;
}

ServicePrivate::ServicePrivate()
{
    g_live = this;
    // Answers must not be produced for an application that is gone.
    qAddPostRoutine(stopWithApplication);
}

ServicePrivate::~ServicePrivate()
{
    // Must come first: the worker's jobs use this object, and its thread has to be joined before
    // the members go.
    shutdown();
    g_live = nullptr;
    // Channels still registered belong to whoever did not destroy them; deleting them here
    // could pull them from under a late owner.
}

// Reached from the application's post routine and from the destructor, so it has to bear a second
// call. The flag goes up before the worker stops, so that submit stops scheduling.
void ServicePrivate::shutdown()
{
    stopped = true;
    worker.stop();
}

// The steps run in a fixed order: observer, record, plan, fault, outstanding entry, jobs.
void ServicePrivate::submit(const ReceivedRequest& request, const std::shared_ptr<ChannelState>& state,
                            ChannelBase* channel, const std::shared_ptr<const Delivery>& delivery)
{
    QList<PlannedAnswer> plan;
    bool isScripted = false;
    Service::RequestObserver observer;
    {
        // The observer is copied under the lock and called without it, because the mutex is not
        // recursive and an observer that calls requests() or loadScenario() would otherwise
        // deadlock. As it runs before the scenario is looked up, a scenario it loads already
        // applies to this request.
        QMutexLocker lock(&mutex);
        observer = onRequest;
    }
    if (observer)
        observer(request);
    Fault fault;
    bool faulted = false;
    {
        QMutexLocker lock(&mutex);
        received.append(request);
        const auto planned = scenario.faults.constFind(request.method);
        if (planned != scenario.faults.constEnd()) {
            fault = *planned;
            // The count starts at zero and is raised before the test: with every = 3 the third and
            // sixth requests are hit, with every = 1 each one. Only methods that have a fault are
            // counted.
            faulted = ++faultCounts[request.method] % fault.every == 0;
        }
        const auto scripted = scenario.methods.constFind(request.method);
        isScripted = scripted != scenario.methods.constEnd();
        if (isScripted) {
            for (const ScriptedAnswer& answer : *scripted) {
                PlannedAnswer planned;
                planned.kind = PlannedAnswer::Scripted;
                planned.delayMs = answer.delayMs;
                planned.values = answer.values;
                plan.append(planned);
            }
        }
    }
    if (!isScripted)
        plan = builtInPlan(request.method);
    int expected = plan.size();
    if (faulted)
        applyFault(fault, &plan, &expected);
    // After shutdown a request is still observed and recorded, but it gets no outstanding entry
    // and so is not reported as pending.
    if (stopped)
        return;
    quint64 serial = 0;
    {
        // The entry must exist before the first job is posted, since that job may run at once and
        // look it up. Taking the serial and appending under one lock keeps the list sorted by
        // serial, which find relies on.
        QMutexLocker lock(&mutex);
        serial = nextSerial++;
        outstanding.append({serial, request.method, expected, expected, channel});
    }

    // Delays add up: each answer comes its delay after the one before.
    Worker::Clock::time_point due = Worker::Clock::now();
    for (const PlannedAnswer& answer : qAsConst(plan)) {
        due += std::chrono::milliseconds(answer.delayMs);
        // The job shares ownership of state and delivery, so both last until it has run even if
        // the channel is destroyed first. The channel is a bare pointer that the job merely hands
        // on.
        worker.post(due, [this, serial, state, channel, delivery, answer]() {
            mirelo::VIraduzuIpcResult result;
            result.values = produce(answer, *delivery);
            ChannelBase::deliver(state, channel, delivery, result, answer.counted ? serial : 0, answer.route);
            if (answer.counted)
                produced(serial);
        });
    }
}

// The pointer leads into the vector itself, so it holds only while the lock is kept and until the
// next append or erase.
ServicePrivate::Outstanding* ServicePrivate::find(quint64 serial)
{
    const auto it = std::lower_bound(outstanding.begin(), outstanding.end(), serial,
                                     [](const Outstanding& o, quint64 s) { return o.serial < s; });
    return it != outstanding.end() && it->serial == serial ? it : nullptr;
}

void ServicePrivate::produced(quint64 serial)
{
    QMutexLocker lock(&mutex);
    // Its delivery may have run already and settled the request.
    if (Outstanding* o = find(serial))
        --o->unproduced;
}

// Counts one answer off and drops the entry at zero. A serial without an entry, such as one whose
// channel was removed, changes nothing.
void ServicePrivate::answered(quint64 serial)
{
    QMutexLocker lock(&mutex);
    Outstanding* o = find(serial);
    if (o && --o->left <= 0)
        outstanding.erase(o);
}

QVariantMap ServicePrivate::commonConfig() const
{
    QMutexLocker lock(&mutex);
    return scenario.commonConfig;
}

// The scene passed in is ignored: the scenario has one map for all scenes.
QVariantMap ServicePrivate::sceneConfig(const QVariantMap&) const
{
    QMutexLocker lock(&mutex);
    return scenario.sceneConfig;
}

template <typename T, typename... Args>
T* ServicePrivate::addChannel(Args&&... args)
{
    // Constructed before the lock is taken, so the constructor may itself call functions that
    // lock. The key is the interface pointer that later comes back in removeChannel; the value is
    // the base pointer used for the deletion.
    auto* channel = new T(std::forward<Args>(args)...);
    QMutexLocker lock(&mutex);
    channels.insert(channel->channel(), channel);
    return channel;
}

void ServicePrivate::removeChannel(ICopilotChannel* channel)
{
    ChannelBase* owned = nullptr;
    {
        QMutexLocker lock(&mutex);
        // take() gives null for a pointer that is not registered or was already removed, so a
        // second removal does nothing.
        owned = channels.take(channel);
        // Its answers are dropped from now on: nothing is due any more.
        if (owned)
            outstanding.erase(std::remove_if(outstanding.begin(), outstanding.end(),
                                             [owned](const Outstanding& o) { return o.channel == owned; }),
                              outstanding.end());
    }
    // Deleted outside the lock, so the destructor is free to call functions that take the mutex.
    delete owned;
}

// --- Service --------------------------------------------------------------------------

Service& Service::instance()
{
    static Service service;
    return service;
}

// A scenario that cannot be loaded only logs a warning: the service starts with an empty scenario
// and gives built-in answers.
Service::Service() : d(std::make_unique<ServicePrivate>())
{
    registerMetaTypes();
    const QString path = qEnvironmentVariable("SORNAVEL_SCENARIO");
    if (!path.isEmpty()) {
        QString error;
        if (!loadScenarioFile(path, &error))
            qWarning("sornavel: scenario not loaded: %s", qPrintable(error));
    }
}

// On Windows release() gives up ownership, so ~ServicePrivate and its join do not run there unless
// the worker was stopped before. Elsewhere the body is empty and the member's destructor stops the
// worker.
Service::~Service()
{
#ifdef _WIN32
    // The library's statics end after Windows has ended every other thread wherever it was
    // (or, when the library is unloaded, under the loader lock, where no thread can end):
    // stopping a running worker there would wait for ever on its lock or its end. Unless
    // the application's end stopped it first, the service is left as it is.
    if (!d->stopped)
        (void)d.release();
#endif
}

void Service::registerMetaTypes()
{
    qRegisterMetaType<mirelo::VIraduzuIpcArg>("mirelo::VIraduzuIpcArg");
    qRegisterMetaType<mirelo::VIraduzuIpcResult>("mirelo::VIraduzuIpcResult");
}

// Parsing is done before the lock is taken, and on failure the previous scenario stays in force.
// Clearing the counts makes an every = 3 fault start again at one. Answers already planned keep
// the values they were given.
bool Service::loadScenario(const QJsonObject& json, QString* error)
{
    Scenario parsed;
    if (!Scenario::parse(json, &parsed, error))
        return false;
    QMutexLocker lock(&d->mutex);
    d->scenario = parsed;
    d->faultCounts.clear();
    return true;
}

bool Service::loadScenarioFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = orvlite::parseJson(file.readAll(), &parseError);
    // Covers both a syntax error and valid JSON of another shape, such as a top-level array; the
    // parse error decides which message is given.
    if (!document.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError
                         ? QStringLiteral("%1: %2").arg(path, parseError.errorString())
                         : QStringLiteral("%1: the scenario must be a JSON object").arg(path);
        return false;
    }
    return loadScenario(document.object(), error);
}

// Goes back to built-in answers without faults. The recorded requests and those still outstanding
// are left alone.
void Service::resetScenario()
{
    QMutexLocker lock(&d->mutex);
    d->scenario = Scenario();
    d->faultCounts.clear();
}

QList<ReceivedRequest> Service::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->received;
}

QList<ReceivedRequest> Service::requests(const QString& method) const
{
    QList<ReceivedRequest> matching;
    // Works on the copy that requests() returns, so the mutex is not held while the names are
    // compared.
    for (const ReceivedRequest& request : requests()) {
        if (request.method == method)
            matching.append(request);
    }
    return matching;
}

// An empty request observer switches the calls off. As submit works on a copy, an observer it has
// already taken may still run after this returns.
void Service::setObservers(RequestObserver onRequest, AnswerObserver onAnswer)
{
    QMutexLocker lock(&d->mutex);
    d->onRequest = std::move(onRequest);
    d->onAnswer = std::move(onAnswer);
}

void Service::clearRequests()
{
    QMutexLocker lock(&d->mutex);
    d->received.clear();
}

// Lists one entry per outstanding request in the order sent, so a method with two open requests
// appears twice.
QStringList Service::pendingMethods() const
{
    QMutexLocker lock(&d->mutex);
    QStringList methods;
    for (const ServicePrivate::Outstanding& o : d->outstanding)
        methods.append(o.method);
    return methods;
}

QStringList Service::producingMethods() const
{
    QMutexLocker lock(&d->mutex);
    QStringList methods;
    for (const ServicePrivate::Outstanding& o : d->outstanding) {
        // Narrower than pendingMethods: a request whose answers were all handed over but have not
        // run yet is left out, and so is one planned with no answers.
        if (o.unproduced > 0)
            methods.append(o.method);
    }
    return methods;
}

int Service::liveChannels() const
{
    QMutexLocker lock(&d->mutex);
    return d->channels.size();
}

bool ServicePrivate::refusesChannel(ChannelKind kind) const
{
    QMutexLocker lock(&mutex);
    return scenario.nullChannels.contains(int(kind));
}

// The check and the registration each take the mutex for themselves, one after the other; holding
// it across both would deadlock. A refused channel is not created at all, so liveChannels does not
// count it.
ICopilotSessionChannel* Service::createSessionChannel()
{
    return d->refusesChannel(ChannelKind::Session) ? nullptr : d->addChannel<SessionChannel>();
}

ICopilotRequestChannel* Service::createRequestChannel()
{
    return d->refusesChannel(ChannelKind::Request) ? nullptr : d->addChannel<RequestChannel>();
}

ICopilotChannel* Service::createMsgHistoryChannel()
{
    return d->refusesChannel(ChannelKind::MsgHistory) ? nullptr : d->addChannel<PlainChannel>(ChannelKind::MsgHistory);
}

ICopilotChannel* Service::createInstructionCenterChannel()
{
    return d->refusesChannel(ChannelKind::InstructionCenter)
               ? nullptr
               : d->addChannel<PlainChannel>(ChannelKind::InstructionCenter);
}

void Service::destroyChannel(ICopilotChannel* channel)
{
    if (channel)
        d->removeChannel(channel);
}

} // namespace sornavel
