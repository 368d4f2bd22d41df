#pragma once

#include <QJsonObject>
#include <QString>

// How the plug-in answers one question.
struct KMardenvoxAnswer
{
    bool fixedRequestId = false; // false: a fresh id per question
    QString requestId;           // the id when fixed; empty refuses the question
    bool answer = true;          // false: never answers
    bool result = true;          // the query's result flag
    bool value = true;           // accepted / certified / finished
};

// The scripted answers, process-wide. Defaults: every agreement accepted, the user
// certified, the widget finished; all answered, with fresh ids.
class KMardenvoxScenario
{
public:
    static KMardenvoxScenario& current();

    void set(const QJsonObject& scenario) { m_scenario = scenario; }

    KMardenvoxAnswer protocolAnswer(const QString& protocolName) const;
    KMardenvoxAnswer certificationAnswer() const;
    KMardenvoxAnswer widgetAnswer() const;

private:
    QJsonObject m_scenario;
};
