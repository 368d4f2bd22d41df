#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "host/kailog.h"

#include "derazeviverezomodule.h"
#include "ipcmethodnames.h"

// The one channel of a proxy: asked for on first use together with the module that
// makes it, never asked for again (a library that failed to load stays unreachable for
// the proxy's whole life), handed back to that module when the holder goes. The private
// parts of the session and request proxies are holders that report a missing channel,
// "<private part>::<operation> copilotchannel nullptr" under the tag
// "DErazeviVerezoProxyPrivate"; the other proxies' holders fail silently.
template <class Channel>
class KCopilotChannelHolder
{
public:
    using Factory = Channel* (DErazeviVerezoModule::*)();

    explicit KCopilotChannelHolder(Factory factory, const char* privateName = nullptr)
        : m_factory(factory), m_privateName(privateName)
    {
    }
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

    // The channel's asyncCall; without a channel "" (and the missing channel reported).
    QString asyncCall(const QString& member, const QGenericArgument& argument, QObject* receiver,
                      const QString& slot)
    {
        Channel* channel = get();
        if (!channel) {
            reportMissing("asyncCall");
            return QString();
        }
        return channel->asyncCall(member, argument, receiver, slot);
    }

    // A "copilotIpcCall" carrying the record {method, params}.
    QString sendRecord(const QString& method, const QVariantMap& params, QObject* receiver, const QString& slot)
    {
        const mirelo::VIraduzuIpcArg arg{method, params};
        return asyncCall(ipcmethod::kCopilotIpcCall, QGenericArgument(ipcmethod::kIpcArgTypeName, &arg), receiver,
                         slot);
    }

    void reportMissing(const char* operation) const
    {
        if (m_privateName)
            ailog::infoUnder(L"DErazeviVerezoProxyPrivate", QStringLiteral("%1::%2 copilotchannel nullptr")
                                                                 .arg(QLatin1String(m_privateName),
                                                                      QLatin1String(operation)));
    }

private:
    bool m_channelRequested = false;
    std::unique_ptr<DErazeviVerezoModule> m_module;
    Channel* m_channel = nullptr;
    Factory m_factory;
    const char* m_privateName;
};
