#include "client/derazeviverezomodule.h"

#include <hostapp/klibraries.h>
#include "host/kailog.h"

namespace {

const QString kPluginName = QStringLiteral("pelquist");
const QString kLibraryName = QStringLiteral("sornavel");

void logInit(const QString& info)
{
    ailog::infoUnder(L"DErazeviVerezoModule",
                     QStringLiteral("function: %1, info: %2").arg(QStringLiteral("DErazeviVerezoModule::init"), info));
}

// Answers null for a null library as well as for a missing export, so callers need to test just
// the pointer.
template <typename Func>
Func resolveExport(QLibrary* library, const char* name)
{
    return library ? reinterpret_cast<Func>(library->resolve(name)) : nullptr;
}

} // namespace

DErazeviVerezoModule::~DErazeviVerezoModule()
{
    // The library itself stays loaded: it belongs to the registry.
    m_createSession = nullptr;
    m_createRequest = nullptr;
    m_createMsgHistory = nullptr;
    m_createInstructionCenter = nullptr;
    m_destroy = nullptr;
    m_library.clear();
}

bool DErazeviVerezoModule::init()
{
    if (m_initialised)
        return m_loaded;
    // Set before the steps that can fail: after a failed load m_loaded is still false, and the
    // next call returns that without loading again.
    m_initialised = true;

    const QString folder = QStringLiteral("./addons/%1").arg(kPluginName);
    KLibraries* libraries = KLibraries::getInstance();
    if (!libraries || !libraries->loadPluginByDllName(kPluginName, kLibraryName, folder)) {
        logInit(QStringLiteral("load fail"));
        return false;
    }

    m_library = libraries->item(kLibraryName);
    if (m_library.isNull()) {
        logInit(QStringLiteral("get nullptr item"));
        return false;
    }

    m_createSession = resolveExport<CreateCopilotSessionChannelFunc>(m_library, "CreateCopilotSessionChannel");
    m_destroy = resolveExport<DestroyCopilotChannelFunc>(m_library, "DestroyCopilotChannel");
    // Both are required, because a channel made without the destroy function could not be handed
    // back.
    m_loaded = m_createSession && m_destroy;
    return m_loaded;
}

ICopilotSessionChannel* DErazeviVerezoModule::createSessionChannel()
{
    if (!init())
        return nullptr;
    return m_createSession();
}

ICopilotRequestChannel* DErazeviVerezoModule::createRequestChannel()
{
    if (!init() || m_library.isNull())
        return nullptr;
    // A library without this export still counts as loaded, and just this call answers null. The
    // pointer then stays null, so the next call looks the export up again.
    if (!m_createRequest)
        m_createRequest = resolveExport<CreateCopilotRequestChannelFunc>(m_library, "CreateCopilotRequestChannel");
    return m_createRequest ? m_createRequest() : nullptr;
}

ICopilotChannel* DErazeviVerezoModule::createMsgHistoryChannel()
{
    if (!init() || m_library.isNull())
        return nullptr;
    if (!m_createMsgHistory)
        m_createMsgHistory =
            resolveExport<CreateCopilotMsgHistoryChannelFunc>(m_library, "CreateCopilotMsgHistoryChannel");
    return m_createMsgHistory ? m_createMsgHistory() : nullptr;
}

ICopilotChannel* DErazeviVerezoModule::createInstructionCenterChannel()
{
    if (!init() || m_library.isNull())
        return nullptr;
    if (!m_createInstructionCenter)
        m_createInstructionCenter =
            resolveExport<CreateInstructionCenterChannelFunc>(m_library, "CreateInstructionCenterChannel");
    return m_createInstructionCenter ? m_createInstructionCenter() : nullptr;
}

void DErazeviVerezoModule::destroyChannel(ICopilotChannel* channel)
{
    if (channel && init())
        m_destroy(channel);
}
