#pragma once

#include <QJsonObject>
#include <QObject>

#include "ipcmethodnames.h"
#include "kcopilotchannelholder.h"

// Instruction-center requests: the member is the IPC method itself, the argument a
// QVariantMap {"data", "source", "ext"}; ext gets "api_header" {"product": "ZEL"} completed.
class VIraduzuInstructionCenterProxy : public QObject
{
public:
    explicit VIraduzuInstructionCenterProxy(QObject* parent = nullptr);
    ~VIraduzuInstructionCenterProxy() override;

#define TESSIVANE_OPERATION(op)                                                                                  \
    TESSIVANE_PROXY_OPERATION("CopilotIpcClientInstructionCenter", op, const QJsonObject&, QJsonObject&)
    TESSIVANE_OPERATION(instructionApply)
    TESSIVANE_OPERATION(instructionCategory)
    TESSIVANE_OPERATION(instructionComposition)
    TESSIVANE_OPERATION(instructionCreate)
    TESSIVANE_OPERATION(instructionDelete)
    TESSIVANE_OPERATION(instructionDetails)
    TESSIVANE_OPERATION(instructionEdit)
    TESSIVANE_OPERATION(instructionList)
    TESSIVANE_OPERATION(instructionManagerList)
    TESSIVANE_OPERATION(instructionManagerUpdate)
    TESSIVANE_OPERATION(instructionOperation)
#undef TESSIVANE_OPERATION

    // What every operation sends; the caller's ext is completed in place, when the
    // request goes out.
    QString send(const QString& method, const QJsonObject& data, QObject* receiver, const QString& slot,
                 const QString& source, QJsonObject& ext);
    // The same with the params {data, source, ext} as a map (its ext completed).
    QString sendParams(const QString& method, QVariantMap params, QObject* receiver, const QString& slot);

private:
    // The constructor gives the holder a factory function, and send asks it for the channel on
    // each call.
    KCopilotChannelHolder<ICopilotChannel> m_channel;
};
