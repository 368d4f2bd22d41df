#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "host/kailog.h"

#include "derazeviverezomodule.h"

// "%1 copilotchannel nullptr" under the private parts' tag.
inline void logNoCopilotChannel(const QString& function)
{
    ailog::infoUnder(L"DErazeviVerezoProxyPrivate", QStringLiteral("%1 copilotchannel nullptr").arg(function));
}

// The one channel of a proxy: asked for on first use together with the module that
// makes it, never asked for again (a library that failed to load stays unreachable for
// the proxy's whole life), handed back to that module when the holder goes.
template <class Channel>
class KCopilotChannelHolder
{
public:
    using Factory = Channel* (DErazeviVerezoModule::*)();

    explicit KCopilotChannelHolder(Factory factory) : m_factory(factory) {}
    ~KCopilotChannelHolder()
    {
        if (!m_module)
            return;
        if (m_channel)
            m_module->destroyChannel(m_channel);
        m_channel = nullptr;
        m_module.reset();
    }
    KCopilotChannelHolder(const KCopilotChannelHolder&) = delete;
    KCopilotChannelHolder& operator=(const KCopilotChannelHolder&) = delete;

    Channel* get()
    {
        if (!m_channelRequested) {
            m_channelRequested = true;
            m_module = std::make_unique<DErazeviVerezoModule>();
            m_channel = (m_module.get()->*m_factory)();
        }
        return m_channel;
    }

    // The channel's asyncCall; without a channel "", and the private part's line
    // "<function> copilotchannel nullptr".
    QString asyncCall(const char* function, const QString& member, const QGenericArgument& argument,
                      QObject* receiver, const QString& slot)
    {
        Channel* channel = get();
        if (!channel) {
            logNoCopilotChannel(QLatin1String(function));
            return QString();
        }
        return channel->asyncCall(member, argument, receiver, slot);
    }

private:
    bool m_channelRequested = false;
    std::unique_ptr<DErazeviVerezoModule> m_module;
    Channel* m_channel = nullptr;
    Factory m_factory;
};
