#pragma once

// Public interface of the copilot client library: the IPC records, the channels and
// the five exported functions.

#include <QGenericArgument>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

#if defined(_WIN32)
#  if defined(SORNAVEL_BUILD)
#    define SORNAVEL_API __declspec(dllexport)
#  else
#    define SORNAVEL_API __declspec(dllimport)
#  endif
#  define SORNAVEL_CALL __cdecl
#else
#  define SORNAVEL_API __attribute__((visibility("default")))
#  define SORNAVEL_CALL
#endif

namespace mirelo {

// Argument of the member "copilotIpcCall": the IPC method and its parameters.
struct VIraduzuIpcArg
{
    QString method;
    QVariantMap params;
};

// One answer: "error_code", "error_message", "msg_finished", "data" (JSON bytes), ...
struct VIraduzuIpcResult
{
    qint32 reserved = 0;
    QVariantMap values;
};

} // namespace mirelo

Q_DECLARE_METATYPE(mirelo::VIraduzuIpcArg)
Q_DECLARE_METATYPE(mirelo::VIraduzuIpcResult)

class ICopilotChatSession
{
public:
    virtual QString getChatSessionId() = 0;

protected:
    virtual ~ICopilotChatSession() = default;
};

// A channel sends requests; asyncCall answers the task id at once and later invokes
// receiver->slot(QString taskId, const mirelo::VIraduzuIpcResult&) once per answer, on
// the receiver's thread, for as long as the receiver lives.
class ICopilotChannel
{
public:
    virtual void release() = 0;
    virtual QString asyncCall(const QString& member, const QGenericArgument& argument, QObject* receiver,
                              const QString& slot) = 0;
    virtual void cancel(const QString& taskId) = 0;

protected:
    // Not virtual: the channel operations keep their slots (chatSession and the request
    // queries right after cancel); channels go back through DestroyCopilotChannel only.
    ~ICopilotChannel() = default;
};

class ICopilotSessionChannel : public ICopilotChannel
{
public:
    // The session the service opened for this channel, or null.
    virtual ICopilotChatSession* chatSession() = 0;

protected:
    ~ICopilotSessionChannel() = default;
};

class ICopilotRequestChannel : public ICopilotChannel
{
public:
    virtual QVariantMap getCopilotSceneConfig(const QVariantMap& scene) = 0;
    virtual QVariantMap getCopilotCommonConfig() = 0;

protected:
    ~ICopilotRequestChannel() = default;
};

extern "C" {
typedef ICopilotSessionChannel* (SORNAVEL_CALL* CreateCopilotSessionChannelFunc)();
typedef ICopilotRequestChannel* (SORNAVEL_CALL* CreateCopilotRequestChannelFunc)();
typedef ICopilotChannel* (SORNAVEL_CALL* CreateCopilotMsgHistoryChannelFunc)();
typedef ICopilotChannel* (SORNAVEL_CALL* CreateInstructionCenterChannelFunc)();
typedef void (SORNAVEL_CALL* DestroyCopilotChannelFunc)(ICopilotChannel*);

SORNAVEL_API ICopilotSessionChannel* SORNAVEL_CALL CreateCopilotSessionChannel();
SORNAVEL_API ICopilotRequestChannel* SORNAVEL_CALL CreateCopilotRequestChannel();
SORNAVEL_API ICopilotChannel* SORNAVEL_CALL CreateCopilotMsgHistoryChannel();
SORNAVEL_API ICopilotChannel* SORNAVEL_CALL CreateInstructionCenterChannel();
SORNAVEL_API void SORNAVEL_CALL DestroyCopilotChannel(ICopilotChannel* channel);
}
