#pragma once

#include <memory>

#include "kpagerun.h"
#include "kwebview.h"

class KHostProgram;

// One page in a web view on the program's side: the plug-in runs the page, this gives it
// the program's scenario and reports its end like any page's.
class KWebHostPage : public KPageRun, public KWebViewHost
{
    Q_OBJECT
public:
    // Loads the plug-in (once, before the application object) and prepares the process
    // for it; answers false with the reason when it cannot be loaded.
    static bool loadViews(const char* programPath, QString* error);
    // The loaded plug-in, or null.
    static KWebViews* views();

    KWebHostPage(KHostProgram* program, const KHostOptions& options, const QString& file, const QString& viewId,
                 const QString& docId);
    ~KWebHostPage() override;

    bool ended() const override { return m_run->ended(); }
    int exitCode() const override { return m_run->exitCode(); }
    int passed() const override { return m_run->passed(); }
    int failed() const override { return m_run->failed(); }
    void start(const KJSVariant& root, int timeoutSeconds) { m_run->start(root, timeoutSeconds); }

    QStringList rootMemberNames() const override;
    QStringList controlNames() const override;
    QVariant control(const QString& name, const QVariantList& arguments, QString* error) override;
    QString pendingWork(int timers, int queuedToPage) const override;
    QString timeoutReason(int seconds, bool runningScript, const QString& pending) const override;
    void pageEnded() override;

private:
    KHostProgram* m_program;
    QString m_viewId;
    std::unique_ptr<KWebViewRun> m_run;
};
