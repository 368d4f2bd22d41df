/*
 * Sends a channel's requests to the service and brings the answers back to the receiver's slot.
 * call() records a request as a Delivery stamped with the current generation and submits it;
 * deliver() later posts a job to the channel's mailbox, and that job asks accepts() whether the
 * answer still counts. The jobs share the ChannelState, which outlives the channel, so a late job
 * can tell that its channel is gone without touching it. The state's mutex guards the alive flag,
 * the generation and the cancelled ids.
 */
#include "sornavelchannels_p.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QThread>
#include <QUuid>

#include <orvlite/kjsontext.h>

#include "sornavelservice_p.h"

namespace sornavel {
namespace {

// On the receiver's own thread the slot has finished when this returns. For another thread Qt
// queues a copy of the arguments, which needs both types registered with the meta-type system.
void invokeSlot(QObject* receiver, const QMetaMethod& method, const QString& taskId,
                const mirelo::VIraduzuIpcResult& result)
{
    const Qt::ConnectionType type =
        receiver->thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::QueuedConnection;
    method.invoke(receiver, type, Q_ARG(QString, taskId), Q_ARG(mirelo::VIraduzuIpcResult, result));
}

// Made at its size (no room to grow): the caller keeps it as long as the request waits.
QString newTaskId()
{
    const QLatin1String prefix("task_");
    const QString uuid = QUuid::createUuid().toString(QUuid::Id128);
    QString id;
    id.reserve(prefix.size() + uuid.size());
    return id.append(prefix).append(uuid);
}

// A missing or empty code means success; a non-empty one, even "0", counts as failure.
bool failed(const mirelo::VIraduzuIpcResult& result)
{
    return !result.values.value(QStringLiteral("error_code")).toString().isEmpty();
}

} // namespace

bool ChannelState::post(std::function<void()> fn)
{
    // Held while queuing as well: the destructor clears alive under the same lock, so the mailbox
    // cannot be deleted between the test and the call.
    std::lock_guard<std::mutex> lock(mutex);
    if (alive)
        QMetaObject::invokeMethod(mailbox, std::move(fn), Qt::QueuedConnection);
    return alive;
}

bool ChannelState::accepts(const Delivery& delivery)
{
    std::lock_guard<std::mutex> lock(mutex);
    // A request stamped 0 is refused once dropPending() has raised the generation to 1, while
    // requests sent after that carry 1 and pass.
    return alive && delivery.generation == generation && !cancelled.contains(delivery.taskId);
}

ChannelBase::ChannelBase(ChannelKind kind) : m_kind(kind), m_state(std::make_shared<ChannelState>())
{
    // Belongs to the constructing thread, which is what makes posted jobs run there.
    m_state->mailbox = new QObject;
}

ChannelBase::~ChannelBase()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->alive = false;
    }
    // Deleting the mailbox discards the answers queued to it. Inside a delivery (a slot that
    // destroyed its own channel) or from a foreign thread it has to go later.
    QObject* mailbox = m_state->mailbox;
    if (m_state->delivering.load() > 0 || mailbox->thread() != QThread::currentThread())
        mailbox->deleteLater();
    else
        delete mailbox;
}

QString ChannelBase::call(const QString& member, const QGenericArgument& argument, QObject* receiver,
                          const QString& slot)
{
    const char* typeName = argument.name();
    const void* data = argument.data();
    if (member.isEmpty() || !typeName || !data)
        return QString();

    auto delivery = std::make_shared<Delivery>();
    // The type name is the only evidence of what data points to, so it picks the cast. Normalizing
    // evens out spacing, but the map's alias and its template form remain two names.
    const QByteArray type = QMetaObject::normalizedType(typeName);
    if (type == "mirelo::VIraduzuIpcArg") {
        const auto* arg = static_cast<const mirelo::VIraduzuIpcArg*>(data);
        delivery->method = arg->method;
        delivery->params = arg->params;
    } else if (type == "QVariantMap" || type == "QMap<QString,QVariant>") {
        delivery->method = member;
        delivery->params = *static_cast<const QVariantMap*>(data);
    } else {
        return QString(); // not an argument this service understands: nothing goes out
    }

    delivery->taskId = newTaskId();
    delivery->member = member;
    delivery->receiver = receiver;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        delivery->slot = answerSlot(receiver, slot);
        delivery->generation = m_state->generation;
    }

    ReceivedRequest request;
    request.taskId = delivery->taskId;
    request.channel = m_kind;
    request.member = member;
    request.method = delivery->method;
    request.params = delivery->params;
    request.argumentType = QString::fromLatin1(typeName);
    request.hasReceiver = receiver != nullptr;
    request.slot = slot;
    Service::instance().d_func()->submit(request, m_state, this, delivery);
    return delivery->taskId;
}

// Accepts a bare name or a full signature: whatever follows "(" is cut and the fixed answer
// signature put in its place. The last lookup is cached by class and text, a failed one too, so
// the same pair is not searched again.
QMetaMethod ChannelBase::answerSlot(const QObject* receiver, const QString& slot)
{
    if (!receiver)
        return QMetaMethod();
    // One receiver with one slot usually sends all of a channel's requests.
    const QMetaObject* meta = receiver->metaObject();
    if (meta == m_slotClass && slot == m_slotText)
        return m_slotMethod;
    QByteArray name = slot.toLatin1();
    const int paren = name.indexOf('(');
    name = (paren >= 0 ? name.left(paren) : name).trimmed();
    const QByteArray signature = QMetaObject::normalizedSignature(name + "(QString,mirelo::VIraduzuIpcResult)");
    const int index = name.isEmpty() ? -1 : meta->indexOfMethod(signature.constData());
    m_slotClass = meta;
    m_slotText = slot;
    m_slotMethod = index < 0 ? QMetaMethod() : meta->method(index);
    return m_slotMethod;
}

// Only notes the id. Answers already queued stay queued and are refused when their job runs,
// except on Route::Outliving, which goes ahead regardless.
void ChannelBase::cancelTask(const QString& taskId)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->cancelled.insert(taskId);
}

void ChannelBase::dropPending()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    ++m_state->generation;
    // The ids noted so far belong to older generations, which accepts() now refuses by number
    // alone.
    m_state->cancelled.clear();
}

void ChannelBase::answered(const QString&, const mirelo::VIraduzuIpcResult&) {}

void ChannelBase::deliver(const std::shared_ptr<ChannelState>& state, ChannelBase* channel,
                          const std::shared_ptr<const Delivery>& delivery, const mirelo::VIraduzuIpcResult& result,
                          quint64 serial, Route route)
{
    const QString taskId = route == Route::Stray ? newTaskId() : delivery->taskId;
    auto job = [state, channel, delivery, result, serial, route, taskId]() {
        // On the channel's thread: the channel is alive exactly while its state says so.
        const bool accepted = state->accepts(*delivery);
        if (accepted || route == Route::Outliving) {
            // The raw channel pointer may be used only when accepted. A stray answer leaves the
            // channel's own state alone.
            if (accepted && route != Route::Stray)
                channel->answered(delivery->method, result);
            QObject* receiver = delivery->receiver.data();
            const bool toReceiver = receiver && delivery->slot.isValid();
            if (ServicePrivate* service = liveService()) {
                if (const Service::AnswerObserver observer = service->answerObserver())
                    observer(taskId, delivery->method, result.values, toReceiver);
            }
            if (toReceiver) {
                // Counted in the state, not the channel, because the slot may destroy the channel;
                // the destructor reads the count to put off deleting the mailbox.
                ++state->delivering;
                invokeSlot(receiver, delivery->slot, taskId, result);
                --state->delivering;
            }
        }
        // Owed until here: what the receiver does with it (a page's callback sending the
        // next request) has happened by now. A gone channel's requests went with it.
        if (serial)
            Service::instance().d_func()->answered(serial);
    };
    // post() gets a copy, so job is still whole for the fallback below. On the other routes an
    // answer to a gone channel is dropped here.
    if (!state->post(job) && route == Route::Outliving) {
        // The channel is gone: the answer goes by the application instead.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
    }
}

// The pointer leads into the channel itself, so it must not be used after the channel is
// destroyed.
ICopilotChatSession* SessionChannel::chatSession()
{
    return m_session.id.isEmpty() ? nullptr : &m_session;
}

// Runs before the receiver's slot, so the slot already sees the new state through chatSession():
// an id after a successful get_chat_session, null after close_session. A failed answer, or one
// without an id, keeps the previous session.
void SessionChannel::answered(const QString& method, const mirelo::VIraduzuIpcResult& result)
{
    if (failed(result))
        return;
    if (method == QLatin1String("get_chat_session")) {
        const QJsonObject data =
            orvlite::parseJson(result.values.value(QStringLiteral("data")).toByteArray()).object();
        const QString id = data.value(QStringLiteral("chat_sess_id")).toString();
        if (!id.isEmpty())
            m_session.id = id;
    } else if (method == QLatin1String("close_session")) {
        m_session.id.clear();
    }
}

// Answered directly by the service: no task id, no Delivery, and cancelling does not apply.
QVariantMap RequestChannel::getCopilotSceneConfig(const QVariantMap& scene)
{
    return Service::instance().d_func()->sceneConfig(scene);
}

QVariantMap RequestChannel::getCopilotCommonConfig()
{
    return Service::instance().d_func()->commonConfig();
}

} // namespace sornavel
