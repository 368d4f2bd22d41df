#include "kwebhostpage.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "khostpage.h"
#include "khostprogram.h"

namespace {

KWebViews* g_views = nullptr;

// The program's folder before the application object exists.
QString programDir(const char* programPath)
{
#ifdef Q_OS_LINUX
    // Preferred over the program path, which may be a bare command name and would then be resolved
    // against the current directory.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!self.isEmpty())
        return QFileInfo(self).absolutePath();
#endif
    return QFileInfo(QFile::decodeName(programPath)).absolutePath();
}

} // namespace

bool KWebHostPage::loadViews(const char* programPath, QString* error)
{
    if (g_views)
        return true;
    // Never unloaded: the web core lives until the process ends.
    QLibrary plugin(QDir::cleanPath(QDir(programDir(programPath)).filePath(QStringLiteral(TESSIVANE_HOST_WEB_PATH))));
    if (!plugin.load()) {
        *error = QStringLiteral("cannot load the web view: %1").arg(plugin.errorString());
        return false;
    }
    const auto entry = reinterpret_cast<KWebViewsEntry>(plugin.resolve(TESSIVANE_WEB_VIEWS_ENTRY));
    // A missing export and an entry that answers null end in the same error below.
    g_views = entry ? entry() : nullptr;
    if (!g_views) {
        *error = QStringLiteral("cannot load the web view: %1 has no %2")
                     .arg(plugin.fileName(), QLatin1String(TESSIVANE_WEB_VIEWS_ENTRY));
        return false;
    }
    g_views->prepareProcess();
    return true;
}

KWebViews* KWebHostPage::views()
{
    return g_views;
}

// loadViews() must have succeeded before, as g_views is used unchecked. The plug-in receives this
// object while it is still being built.
KWebHostPage::KWebHostPage(KHostProgram* program, const KHostOptions& options, const QString& file,
                           const QString& viewId, const QString& docId)
    : m_program(program), m_viewId(viewId), m_run(g_views->createPage(this, options, file, viewId, docId))
{
}

KWebHostPage::~KWebHostPage() = default;

QStringList KWebHostPage::rootMemberNames() const
{
    return m_program->rootMemberNames();
}

QStringList KWebHostPage::controlNames() const
{
    return m_program->scenario().controlNames();
}

QVariant KWebHostPage::control(const QString& name, const QVariantList& arguments, QString* error)
{
    return m_program->scenario().control(name, arguments, error);
}

QString KWebHostPage::pendingWork(int timers, int queuedToPage) const
{
    return KHostPage::pendingWork(timers, queuedToPage);
}

QString KWebHostPage::timeoutReason(int seconds, bool runningScript, const QString& pending) const
{
    return KHostPage::timeoutReason(seconds, runningScript, pending);
}

void KWebHostPage::pageEnded()
{
    // The view is closed before the signal, so receivers find it already gone from the program.
    m_program->closeView(m_viewId);
    emit sigEnded();
}
