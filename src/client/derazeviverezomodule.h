#pragma once

#include <QLibrary>
#include <QPointer>

#include <sornavel/sornavel.h>

// Loads the copilot client library through the host's library registry and resolves its
// channel factories. One per proxy; a failed init is never retried.
class DErazeviVerezoModule
{
public:
    DErazeviVerezoModule() = default;
    ~DErazeviVerezoModule();
    DErazeviVerezoModule(const DErazeviVerezoModule&) = delete;
    DErazeviVerezoModule& operator=(const DErazeviVerezoModule&) = delete;

    bool init();
    ICopilotSessionChannel* createSessionChannel();
    ICopilotRequestChannel* createRequestChannel();
    ICopilotChannel* createMsgHistoryChannel();
    ICopilotChannel* createInstructionCenterChannel();
    void destroyChannel(ICopilotChannel* channel);

private:
    bool m_initialised = false;
    bool m_loaded = false;
    QPointer<QLibrary> m_library;
    CreateCopilotSessionChannelFunc m_createSession = nullptr;
    CreateCopilotRequestChannelFunc m_createRequest = nullptr;
    CreateCopilotMsgHistoryChannelFunc m_createMsgHistory = nullptr;
    CreateInstructionCenterChannelFunc m_createInstructionCenter = nullptr;
    DestroyCopilotChannelFunc m_destroy = nullptr;
};
