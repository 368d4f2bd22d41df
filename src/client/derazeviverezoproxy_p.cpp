#include "client/derazeviverezoproxy_p.h"

DErazeviVerezoProxyPrivate::DErazeviVerezoProxyPrivate()
    : KCopilotChannelHolder(&DErazeviVerezoModule::createSessionChannel, "DErazeviVerezoProxyPrivate")
{
}

QString DErazeviVerezoProxyPrivate::getChatSessionId()
{
    ICopilotSessionChannel* session = get();
    ICopilotChatSession* chat = session ? session->chatSession() : nullptr;
    if (!chat) {
        reportMissing("getChatSessionId");
        return QString();
    }
    return chat->getChatSessionId();
}
