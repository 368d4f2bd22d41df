/*
 * Declares a QObject front for session-channel requests that take their data as text. A receiver
 * and a slot travel with each request down to the channel. Constructing the proxy asks for no
 * channel; the first request does. The channel machinery sits behind a private class, so this
 * header does not pull in the library's types.
 */
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <memory>

class DErazeviVerezoProxyPrivate;

// Requests of CopilotIpcClient: "data" text, "source" text, "ext" a JSON value.
class DErazeviVerezoProxy : public QObject
{
public:
    explicit DErazeviVerezoProxy(QObject* parent = nullptr);
    // Defined in the source file, where the private class is complete: unique_ptr needs the full
    // type to delete it.
    ~DErazeviVerezoProxy() override;

    // An empty result covers the case where no channel could be had and nothing was sent.
    QString chatMsgComment(const QString& data, QObject* receiver, const QString& slot, const QString& source,
                           const QJsonValue& ext);
    QString commitTask(const QString& data, QObject* receiver, const QString& slot, const QString& source,
                       const QJsonValue& ext);
    QString getChatSession(const QString& data, QObject* receiver, const QString& slot, const QString& source,
                           const QJsonValue& ext);
    QString getGuessTplList(const QString& data, QObject* receiver, const QString& slot, const QString& source,
                            const QJsonValue& ext);
    QString getGuideContent(const QString& data, QObject* receiver, const QString& slot, const QString& source,
                            const QJsonValue& ext);
    QString getPromptTplList(const QString& data, QObject* receiver, const QString& slot, const QString& source,
                             const QJsonValue& ext);
    QString sendCompletionMsg(const QString& data, QObject* receiver, const QString& slot, const QString& source,
                              const QJsonValue& ext);
    // The caller's record (generic argument "const mirelo::VIraduzuIpcArg&") as it is.
    QString copilotIpcAsyncCall(const QGenericArgument& argument, QObject* receiver, const QString& slot);

private:
    // method is the IPC name placed inside the record; the member called on the channel is
    // "copilotIpcCall" for all seven requests.
    QString send(const QString& method, const QString& data, QObject* receiver, const QString& slot,
                 const QString& source, const QJsonValue& ext);

    // Sole owner: its destruction gives the channel back to the library.
    std::unique_ptr<DErazeviVerezoProxyPrivate> d;
};
