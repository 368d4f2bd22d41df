#pragma once

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>

#include <orvlite/jspagecore.h>

#include <hostapp/kcopilotmanagerstub.h>

// tessivane-host's --trace: one readable line for each page call into the module, each
// request the copilot service or the copilot manager receives, each answer the service
// sends, each page callback or listener the module runs and each event. The host's own
// lines, whichever core runs the pages; "-" is stderr.
class KHostTrace : public orvlite::KJSPageTrace
{
public:
    KHostTrace();
    ~KHostTrace() override;

    // Watches every page call from now on (for the warnings below), tracing or not; and
    // stops watching.
    void install();
    void uninstall();
    // Opens the file (or stderr) and starts following; false with *error when it cannot be written.
    bool start(const QString& file, QString* error);
    // Follows the copilot manager's calls too (null: none).
    void watchManager(KCopilotManagerStub* manager);
    // Stops following; names the scripted methods no request asked for.
    void finish(const QStringList& scriptedMethods);

    // A value as a trace shows it: JSON-like, long texts cut with their length.
    static QString valueText(const KJSVariant& value);
    static QString valueText(const QVariant& value);

    // Every line so far (what page tests read).
    QStringList lines() const;

    // Adds a line of the host's own (a refusal's place, a dropped answer).
    void line(const QString& kind, const QString& text);

    void pageCalled(const orvlite::KJSPageCall& call) override;
    void functionRun(const char* kind, const KJSVariantList& arguments) override;
    void eventDispatched(const QString& eventName, const KJSVariantList& arguments) override;

    // The warning a call gets when the module will drop its answers (the callback of a
    // request missing or no function); empty when none.
    static QString droppedAnswersWarning(const orvlite::KJSPageCall& call);

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
    QFile m_file;
    bool m_started = false;
    QSet<QString> m_requested;
    QPointer<KCopilotManagerStub> m_manager;
};
