/*
 * Declares one method per instruction operation, all with the same signature, and a private send
 * that does the work for them over a single channel. The operations are listed here and again in
 * the source file, so a new one needs a line in both lists.
 */
#pragma once

#include <QJsonObject>
#include <QObject>
#include <memory>

#include "kcopilotchannelholder.h"

// Instruction-center requests: the member is the IPC method itself, the argument a
// QVariantMap {"data", "source", "ext"}; ext gets "api_header" {"product": "ZEL"} completed.
class VIraduzuInstructionCenterProxy : public QObject
{
public:
    explicit VIraduzuInstructionCenterProxy(QObject* parent = nullptr);
    ~VIraduzuInstructionCenterProxy() override;

// ext is a non-const reference because a call may add the product to it; a caller reusing the same
// object passes the completed header the next time.
#define TESSIVANE_INSTRUCTION_OPERATION(op)                                                                      \
    QString op(const QJsonObject& data, QObject* receiver, const QString& slot, const QString& source,           \
               QJsonObject& ext);
    TESSIVANE_INSTRUCTION_OPERATION(instructionApply)
    TESSIVANE_INSTRUCTION_OPERATION(instructionCategory)
    TESSIVANE_INSTRUCTION_OPERATION(instructionComposition)
    TESSIVANE_INSTRUCTION_OPERATION(instructionCreate)
    TESSIVANE_INSTRUCTION_OPERATION(instructionDelete)
    TESSIVANE_INSTRUCTION_OPERATION(instructionDetails)
    TESSIVANE_INSTRUCTION_OPERATION(instructionEdit)
    TESSIVANE_INSTRUCTION_OPERATION(instructionList)
    TESSIVANE_INSTRUCTION_OPERATION(instructionManagerList)
    TESSIVANE_INSTRUCTION_OPERATION(instructionManagerUpdate)
    TESSIVANE_INSTRUCTION_OPERATION(instructionOperation)
#undef TESSIVANE_INSTRUCTION_OPERATION

private:
    QString send(const QString& method, const QJsonObject& data, QObject* receiver, const QString& slot,
                 const QString& source, QJsonObject& ext);

    // The constructor gives the holder a factory function, and send asks it for the channel on
    // each call.
    KCopilotChannelHolder<ICopilotChannel> m_channel;
};
