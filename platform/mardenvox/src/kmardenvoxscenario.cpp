#include "kmardenvoxscenario.h"

namespace {

KMardenvoxAnswer readAnswer(const QJsonObject& scripted, const QString& valueKey)
{
    KMardenvoxAnswer answer;
    const QJsonValue id = scripted.value(QStringLiteral("requestId"));
    if (id.isString()) {
        answer.fixedRequestId = true;
        answer.requestId = id.toString();
    }
    answer.answer = scripted.value(QStringLiteral("answer")).toBool(true);
    answer.result = scripted.value(QStringLiteral("result")).toBool(true);
    answer.value = scripted.value(valueKey).toBool(true);
    return answer;
}

} // namespace

KMardenvoxScenario& KMardenvoxScenario::current()
{
    static KMardenvoxScenario scenario;
    return scenario;
}

KMardenvoxAnswer KMardenvoxScenario::protocolAnswer(const QString& protocolName) const
{
    // A named agreement's fields override those given for every agreement.
    QJsonObject scripted = m_scenario.value(QStringLiteral("protocol")).toObject();
    const QJsonObject named =
        m_scenario.value(QStringLiteral("protocols")).toObject().value(protocolName).toObject();
    for (auto it = named.begin(); it != named.end(); ++it)
        scripted.insert(it.key(), it.value());
    return readAnswer(scripted, QStringLiteral("isAccepted"));
}

KMardenvoxAnswer KMardenvoxScenario::certificationAnswer() const
{
    return readAnswer(m_scenario.value(QStringLiteral("certification")).toObject(),
                      QStringLiteral("isCertification"));
}

KMardenvoxAnswer KMardenvoxScenario::widgetAnswer() const
{
    return readAnswer(m_scenario.value(QStringLiteral("widget")).toObject(),
                      QStringLiteral("isCertificationFinish"));
}
