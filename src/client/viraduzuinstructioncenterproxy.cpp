/*
 * Sends eleven instruction operations as asynchronous channel calls that differ only in their IPC
 * method name. Each public operation, generated by a macro, hands its arguments to send, which
 * fetches the channel, completes the product in the caller's ext, packs data, source and ext into
 * one variant map and returns the string asyncCall gives. The answer itself does not come back
 * that way: receiver and slot are passed on to the channel for it.
 */
#include "client/viraduzuinstructioncenterproxy.h"

#include "client/ipcmethodnames.h"
#include "client/ipcparams.h"

VIraduzuInstructionCenterProxy::VIraduzuInstructionCenterProxy(QObject* parent)
    : QObject(parent), m_channel(&DErazeviVerezoModule::createInstructionCenterChannel)
{
}

VIraduzuInstructionCenterProxy::~VIraduzuInstructionCenterProxy() = default;

QString VIraduzuInstructionCenterProxy::send(const QString& method, const QJsonObject& data, QObject* receiver,
                                             const QString& slot, const QString& source, QJsonObject& ext)
{
    ICopilotChannel* channel = m_channel.get();
    // Checked before ext is touched: without a channel the caller gets an empty string and its ext
    // stays as it was.
    if (!channel)
        return QString();

    // The service needs to know the product; a product the caller named is kept as is.
    const QString headerKey = QStringLiteral("api_header");
    const QString productKey = QStringLiteral("product");
    // A missing header, or one that is not an object, reads as an empty object and so ends up as
    // one holding just the product.
    QJsonObject header = ext.value(headerKey).toObject();
    if (!header.contains(productKey)) {
        header.insert(productKey, QStringLiteral("ZEL"));
        // header is a copy, so it has to be written back; an ext of {"api_header": {"a": 1}}
        // becomes {"api_header": {"a": 1, "product": "ZEL"}}, visible to the caller too.
        ext.insert(headerKey, header);
    }

    const QVariantMap params = requestParams(QVariant(data), source, QVariant(ext));
    // QGenericArgument keeps a pointer to params, not a copy, and params is a local: the pointer
    // is good only until send returns.
    return channel->asyncCall(method, QGenericArgument(ipcmethod::kVariantMapTypeName, &params), receiver, slot);
}

#define TESSIVANE_INSTRUCTION_SEND(op, name)                                                                     \
    QString VIraduzuInstructionCenterProxy::op(const QJsonObject& data, QObject* receiver, const QString& slot,  \
                                               const QString& source, QJsonObject& ext)                          \
    {                                                                                                            \
        return send(name, data, receiver, slot, source, ext);                                                    \
    }
TESSIVANE_INSTRUCTION_SEND(instructionApply, ipcmethod::kInstructionApply)
TESSIVANE_INSTRUCTION_SEND(instructionCategory, ipcmethod::kInstructionCategory)
TESSIVANE_INSTRUCTION_SEND(instructionComposition, ipcmethod::kInstructionComposition)
TESSIVANE_INSTRUCTION_SEND(instructionCreate, ipcmethod::kInstructionCreate)
TESSIVANE_INSTRUCTION_SEND(instructionDelete, ipcmethod::kInstructionDelete)
TESSIVANE_INSTRUCTION_SEND(instructionDetails, ipcmethod::kInstructionDetails)
TESSIVANE_INSTRUCTION_SEND(instructionEdit, ipcmethod::kInstructionEdit)
TESSIVANE_INSTRUCTION_SEND(instructionList, ipcmethod::kInstructionList)
TESSIVANE_INSTRUCTION_SEND(instructionManagerList, ipcmethod::kInstructionManagerList)
TESSIVANE_INSTRUCTION_SEND(instructionManagerUpdate, ipcmethod::kInstructionManagerUpdate)
TESSIVANE_INSTRUCTION_SEND(instructionOperation, ipcmethod::kInstructionOperation)
#undef TESSIVANE_INSTRUCTION_SEND
