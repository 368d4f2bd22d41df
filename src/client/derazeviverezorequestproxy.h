#pragma once

#include <QJsonObject>
#include <QObject>
#include <memory>

#include "ipcmethodnames.h"

class DErazeviVerezoRequestProxyPrivate;

// Requests outside a chat session: "data" text, "source" text, "ext" a JSON object.
class DErazeviVerezoRequestProxy
{
public:
    explicit DErazeviVerezoRequestProxy(const QString& name = QString());
    ~DErazeviVerezoRequestProxy();
    DErazeviVerezoRequestProxy(const DErazeviVerezoRequestProxy&) = delete;
    DErazeviVerezoRequestProxy& operator=(const DErazeviVerezoRequestProxy&) = delete;

#define TESSIVANE_OPERATION(op)                                                                                  \
    TESSIVANE_PROXY_OPERATION("CopilotIpcClientRequest", op, const QString&, const QJsonObject&)
    TESSIVANE_OPERATION(chatFilePdf2Xml)
    TESSIVANE_OPERATION(getGuessTplList)
    TESSIVANE_OPERATION(getGuideContent)
    TESSIVANE_OPERATION(getPresetList)
    TESSIVANE_OPERATION(getPromptTplList)
    TESSIVANE_OPERATION(getSessMsgHistory)
    TESSIVANE_OPERATION(getUserSessList)
#undef TESSIVANE_OPERATION

    // *available (when given) tells whether a channel answered: without one the map is
    // empty only because nobody could be asked.
    QVariantMap getCopilotCommonConfig(bool* available = nullptr);
    QVariantMap getCopilotSceneConfig(const QVariantMap& scene, bool* available = nullptr);

    // The IPC method with its record {data, source, ext}: what every named operation sends.
    QString send(const QString& method, const QString& data, QObject* receiver, const QString& slot,
                 const QString& source, const QJsonObject& ext);
    // The same with the record's params as they are.
    QString sendParams(const QString& method, const QVariantMap& params, QObject* receiver, const QString& slot);

private:
    std::unique_ptr<DErazeviVerezoRequestProxyPrivate> d;
    QString m_name;
};
