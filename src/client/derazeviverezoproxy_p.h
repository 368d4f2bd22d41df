#pragma once

#include <QString>

#include "kcopilotchannelholder.h"

// Session channel of a proxy, obtained on first use.
class DErazeviVerezoProxyPrivate : public KCopilotChannelHolder<ICopilotSessionChannel>
{
public:
    DErazeviVerezoProxyPrivate();

    // Reports the missing channel or chat session and answers "" without one.
    QString getChatSessionId();
};
