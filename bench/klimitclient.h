#pragma once

// The limit: what Qt's engine itself pays to call a C++ object exposed with newQObject,
// shaped like CopilotIpcClient.Request and answering the same maps.

#include <QObject>
#include <QVariantMap>

namespace bench {

class KLimitRequest : public QObject
{
    Q_OBJECT
public:
    KLimitRequest(const QVariantMap& commonAnswer, const QVariantMap& sceneAnswer)
        : m_common(commonAnswer), m_scene(sceneAnswer)
    {
    }
    Q_INVOKABLE QVariantMap getCopilotCommonConfig() const { return m_common; }
    Q_INVOKABLE QVariantMap getCopilotSceneConfig(const QVariantMap& sign) const
    {
        return sign.isEmpty() ? QVariantMap() : m_scene;
    }

private:
    QVariantMap m_common;
    QVariantMap m_scene;
};

class KLimitClient : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* Request READ request CONSTANT)
public:
    explicit KLimitClient(KLimitRequest* request) : m_request(request) { m_request->setParent(this); }
    QObject* request() const { return m_request; }

private:
    KLimitRequest* m_request;
};

} // namespace bench
