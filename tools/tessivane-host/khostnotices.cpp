/*
 * Filters Qt's message stream, dropping messages that begin with a known notice and passing the
 * rest to the handler that was in place before.
 */
#include "khostnotices.h"

#include <QString>
#include <QtGlobal>

namespace {

QtMessageHandler g_previous = nullptr;

// The beginnings of the notices a run prints whatever the page does.
bool isNotice(const QString& message)
{
    static const char* const notices[] = {
        "QStandardPaths: XDG_RUNTIME_DIR not set",
        "QStandardPaths: runtime directory",
        "QStandardPaths: wrong permissions on runtime directory",
        "Sandboxing disabled by user.",
    };
    for (const char* notice : notices) {
        if (message.startsWith(QLatin1String(notice)))
            return true;
    }
    return false;
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Critical and fatal messages get through even when their text matches a notice.
    if (type != QtFatalMsg && type != QtCriticalMsg && isNotice(message))
        return;
    g_previous(type, context, message);
}

} // namespace

void hostnotices::install(bool verbose)
{
    // Qt returns the handler it replaces, which handle needs for forwarding.
    if (!verbose)
        g_previous = qInstallMessageHandler(handle);
}
