// tessivane-host-web: the host program's web-view mode, loaded by the program for --web.

#include <QCoreApplication>

#include <unistd.h>

#include <orvlite/webcore.h>

#include "kwebview.h"
#include "kwebviewpage.h"

namespace {

class KWebViewsPlugin final : public KWebViews
{
public:
    // The sandbox off as root (its namespaces need privileges a root session in a
    // container lacks), and software drawing offscreen.
    void prepareProcess() override
    {
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        orvlite::KWebCore::registerScheme();
    }

    void install() override { m_core.install(); }

    KWebViewRun* createPage(KWebViewHost* host, const KHostOptions& options, const QString& file,
                            const QString& viewId, const QString& docId) override
    {
        return new KWebViewPage(m_core, host, options, file, viewId, docId);
    }

    void destroyPages() override { m_core.destroyPages(); }

private:
    orvlite::KWebCore m_core;
};

} // namespace

extern "C" Q_DECL_EXPORT KWebViews* tessivaneWebViews()
{
    // Event objects keep the dispatchers the core hands out until the process ends (the
    // program never unloads the plug-in).
    static KWebViewsPlugin views;
    return &views;
}
