/*
 * Reaches the library's request channel in two layers: the outer class offers named requests and
 * configuration reads, the inner one owns the channel and deals with its absence. Requests pass on
 * a receiver and a slot and return a string, while configuration reads return their map directly.
 * The first of these calls creates the channel.
 */
#pragma once

#include <QJsonObject>
#include <memory>

#include "kcopilotchannelholder.h"

// The calls go through channel(), so whichever comes first creates the channel and the rest share
// it.
class DErazeviVerezoRequestProxyPrivate
{
public:
    DErazeviVerezoRequestProxyPrivate();

    ICopilotRequestChannel* channel();
    QString asyncCall(const QString& member, const QGenericArgument& argument, QObject* receiver,
                      const QString& slot);
    QVariantMap getCopilotCommonConfig(bool* available);
    QVariantMap getCopilotSceneConfig(const QVariantMap& scene, bool* available);

private:
    // Keeps the channel together with the module that made it, and gives the channel back before
    // that module goes.
    KCopilotChannelHolder<ICopilotRequestChannel> m_channel;
};

// Requests outside a chat session: "data" text, "source" text, "ext" a JSON object.
class DErazeviVerezoRequestProxy
{
public:
    explicit DErazeviVerezoRequestProxy(const QString& name = QString());
    ~DErazeviVerezoRequestProxy();
    // Not copyable: the channel has one owner and must be handed back once.
    DErazeviVerezoRequestProxy(const DErazeviVerezoRequestProxy&) = delete;
    DErazeviVerezoRequestProxy& operator=(const DErazeviVerezoRequestProxy&) = delete;

// Keeps the seven signatures identical; the source file defines their bodies with a matching
// macro.
#define TESSIVANE_REQUEST_OPERATION(op)                                                                          \
    QString op(const QString& data, QObject* receiver, const QString& slot, const QString& source,               \
               const QJsonObject& ext);
    TESSIVANE_REQUEST_OPERATION(chatFilePdf2Xml)
    TESSIVANE_REQUEST_OPERATION(getGuessTplList)
    TESSIVANE_REQUEST_OPERATION(getGuideContent)
    TESSIVANE_REQUEST_OPERATION(getPresetList)
    TESSIVANE_REQUEST_OPERATION(getPromptTplList)
    TESSIVANE_REQUEST_OPERATION(getSessMsgHistory)
    TESSIVANE_REQUEST_OPERATION(getUserSessList)
#undef TESSIVANE_REQUEST_OPERATION

    // *available (when given) tells whether a channel answered: without one the map is
    // empty only because nobody could be asked.
    QVariantMap getCopilotCommonConfig(bool* available = nullptr);
    QVariantMap getCopilotSceneConfig(const QVariantMap& scene, bool* available = nullptr);

private:
    QString send(const QString& method, const QString& data, QObject* receiver, const QString& slot,
                 const QString& source, const QJsonObject& ext);

    std::unique_ptr<DErazeviVerezoRequestProxyPrivate> d;
    QString m_name;
};
