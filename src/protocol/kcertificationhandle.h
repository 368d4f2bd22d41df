#pragma once

#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <orvlite/jscore.h>

#include "jsobject/kjscall.h"
#include "jsobject/ksingleton.h"

// Asks the host's entry plug-in about the service agreement and the user's
// certification, and hands the plug-in's later answers to the waiting page callbacks.
class KCertificationHandle : public QObject
{
    Q_OBJECT
public:
    // Made on first use as a child of the application object; null without one.
    static KCertificationHandle* instance();

    // Each answers synchronously whether the question reached the plug-in (0 with a
    // boolean result), or 1 with the result untouched when it could not be asked.
    int isAcceptedProtocol(kjs::Call& call);
    int isUserCertification(kjs::Call& call);
    int showProtocolWidget(kjs::Call& call);

private slots:
    // Invoked by name by the plug-in.
    void onQueryIsAcceptedProtocol(const QString& requestId, bool result, bool isAccepted);
    void onQueryUserCertification(const QString& requestId, bool result, bool isCertification);
    void onShowProtocolWidget(bool finished);
    void onPluginInstanceObjectRegisted(const QString& name);

private:
    enum class Question { AcceptedProtocol, UserCertification, ProtocolWidget };

    friend KCertificationHandle* kjs::applicationChild<KCertificationHandle>();
    explicit KCertificationHandle(QObject* parent);

    void init();
    int ask(Question question, kjs::Call& call);
    void answerQuery(Question question, const QString& requestId, bool answer, bool result);
    bool isFromPlugin() const;
    void setPluginObject(QObject* object);
    // One answer per question asked of the plug-in's object of that generation, which is
    // gone: all "no" with a failed result.
    void failQuestionsOf(quint64 generation);

    // A question waiting for the plug-in's answer, and which of its objects was asked.
    struct Waiting
    {
        PendingJsCallBack callback;
        quint64 generation = 0;
    };

    // The plug-in numbers each kind of question on its own, so an agreement and a
    // certification question may share an id.
    using QueryKey = QPair<Question, QString>;

    bool m_initialized = false;
    QPointer<QObject> m_pluginObject;
    // Counts the plug-in's objects as they come (replaced, or gone and registered again).
    quint64 m_pluginGeneration = 0;
    QMap<QueryKey, Waiting> m_queryCallbacks;
    QMap<QString, Waiting> m_widgetCallbacks;
};
