/*
 * Answers three kinds of question from the current scenario and records each one. The public
 * methods fetch the scripted answer, describe the question in a map and pass both to take() with a
 * small function that knows the slot's arguments. take() settles the request id, stores the
 * record, and posts the delivery for later unless the question is refused or scripted to stay
 * unanswered. The caller therefore holds the id before its slot runs.
 */
#include "kmardenvoxentry.h"

#include <QPointer>
#include <QUuid>

#include <hostapp/kpendinganswers.h>

KMardenvoxEntry::KMardenvoxEntry(QObject* parent) : QObject(parent) {}

QString KMardenvoxEntry::queryIsAcceptedProtocol(const QString& protocolName, QObject* receiver,
                                                 const QString& slotName)
{
    // Copied now and captured by the delivery, so changing the scenario later does not alter
    // answers already on their way.
    const KMardenvoxAnswer answer = KMardenvoxScenario::current().protocolAnswer(protocolName);
    QVariantMap question{{QStringLiteral("method"), QStringLiteral("queryIsAcceptedProtocol")},
                         {QStringLiteral("protocolName"), protocolName}};
    return take(answer, question, receiver, slotName, [answer](QObject* target, const char* slot, const QString& requestId) {
        // The slot is found by name at run time and must take exactly these argument types:
        // QString, bool, bool. The call is direct because the posting has already moved it to a
        // later turn.
        QMetaObject::invokeMethod(target, slot, Qt::DirectConnection, Q_ARG(QString, requestId),
                                  Q_ARG(bool, answer.result), Q_ARG(bool, answer.value));
    });
}

QString KMardenvoxEntry::queryUserCertification(QObject* receiver, const QString& slotName)
{
    const KMardenvoxAnswer answer = KMardenvoxScenario::current().certificationAnswer();
    QVariantMap question{{QStringLiteral("method"), QStringLiteral("queryUserCertification")}};
    return take(answer, question, receiver, slotName, [answer](QObject* target, const char* slot, const QString& requestId) {
        QMetaObject::invokeMethod(target, slot, Qt::DirectConnection, Q_ARG(QString, requestId),
                                  Q_ARG(bool, answer.result), Q_ARG(bool, answer.value));
    });
}

QString KMardenvoxEntry::showProtocolWidget(QWidget* parent, const QString& source, QObject* receiver,
                                            const QString& slotName)
{
    const KMardenvoxAnswer answer = KMardenvoxScenario::current().widgetAnswer();
    QVariantMap question{{QStringLiteral("method"), QStringLiteral("showProtocolWidget")},
                         {QStringLiteral("source"), source},
                         {QStringLiteral("parent"), QVariant::fromValue<QObject*>(parent)}};
    // The request id goes unused here: a widget slot receives only the finished flag, and the
    // scripted result flag is not passed on either.
    return take(answer, question, receiver, slotName, [answer](QObject* target, const char* slot, const QString&) {
        QMetaObject::invokeMethod(target, slot, Qt::DirectConnection, Q_ARG(bool, answer.value));
    });
}

QString KMardenvoxEntry::take(const KMardenvoxAnswer& scripted, QVariantMap question, QObject* receiver,
                              const QString& slotName, Delivery delivery)
{
    KMardenvoxAnswer answer = scripted;
    // The flag decides, not the text: a fixed id may be empty, and that must survive as a refusal
    // instead of being replaced by a fresh id.
    if (!answer.fixedRequestId)
        answer.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);

    question.insert(QStringLiteral("receiver"), QVariant::fromValue(receiver));
    question.insert(QStringLiteral("slot"), slotName);
    question.insert(QStringLiteral("requestId"), answer.requestId);
    // Stored before the refusal check, so refused and unanswered questions are in the record too.
    m_questions.append(question);

    // A refused question (empty id) is never answered.
    if (answer.requestId.isEmpty() || !answer.answer)
        return answer.requestId;

    // The answer goes out on a later turn, only while this object and the receiver live.
    QPointer<QObject> target(receiver);
    // The closure holds its own copy of these bytes, so the char pointer given to delivery is
    // still valid when the slot is finally called.
    const QByteArray slot = slotName.toUtf8();
    hostapp::postAnswer(this, [target, slot, delivery, requestId = answer.requestId] {
        if (target)
            delivery(target, slot.constData(), requestId);
    });
    return answer.requestId;
}
