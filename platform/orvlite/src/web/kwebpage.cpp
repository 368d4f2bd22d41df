#include <orvlite/webcore.h>
#include <orvlite/kjsontext.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineDownloadItem>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>

#include "kwebdispatcher.h"
#include "kwebfunction.h"
#include "kwebvalues.h"

namespace orvlite {

namespace {

const char kCallPath[] = "/.tessivane/call";
const char kCallHeader[] = "X-Tessivane-Call";
// The message of the bridge's prompts; their default text is the call.
const char kCallMark[] = "X-Tessivane-Call";
// The longest call the bridge sends by prompt (UTF-16 units), and the longest answer a
// prompt carries (UTF-8 bytes): past about a megabyte a request is faster (scripts/bench,
// the web rows).
constexpr int kPromptLimit = 1 << 20;

} // namespace

// The web page, telling its console to the page object and answering the bridge's prompts.
// The page's documents come from its own origin; its frames from there too, or from what
// stays within the page.
class KWebEnginePage : public QWebEnginePage
{
public:
    KWebEnginePage(QWebEngineProfile* profile, KWebPage* owner) : QWebEnginePage(profile, owner), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        const bool accepted = url.scheme() == QLatin1String("tessivane") ? m_owner->isOwnOrigin(url)
                                                                          : !isMainFrame && KWebCore::isPageScheme(url);
        if (!accepted && isMainFrame)
            emit m_owner->sigNavigationRefused(m_owner->shownUrl(url));
        return accepted;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override
    {
        // The bridge's prompt while the page is dismissed: the bridge goes on by request,
        // and the page sees what that answers.
        static const QString blocked = QStringLiteral("Blocked prompt('%1')").arg(QLatin1String(kCallMark));
        if (message.startsWith(blocked))
            return;
        emit m_owner->sigConsoleMessage(int(level), message, source, line);
    }

    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override
    {
        if (msg != QLatin1String(kCallMark))
            return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
        return m_owner->answerPrompt(securityOrigin, defaultValue, result);
    }

private:
    KWebPage* m_owner;
};

namespace {

QString resourceText(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

KWebPage::KWebPage(KWebCore* core, qint32 pageId, const QString& viewId, QWebEngineProfile* profile)
    : m_core(core), m_pageId(pageId), m_viewId(viewId)
{
    m_webPage = new KWebEnginePage(profile, this);
    // Between the two the leaving document may still answer for the page: what it owes
    // is not what the page is owed.
    connect(m_webPage, &QWebEnginePage::loadStarted, this, [this] {
        m_loading = true;
        ++m_loadsStarted;
    });
    connect(m_webPage, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok && m_document > 0) {
            loadFailed();
            return;
        }
        m_loading = false;
        // A document of no origin of the page's (about:blank, which no navigation check
        // sees) is none of its own.
        emit sigLoaded(ok && isOwnOrigin(m_webPage->url()));
    });
    // The page saves no files: a navigation to one keeps the document, as a browser does.
    connect(profile, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadItem* download) {
        if (download->page() != m_webPage)
            return;
        download->cancel();
        emit sigDownloadRefused(shownUrl(download->url()));
    });
}

void KWebPage::loadFailed()
{
    // Still loading until the page answers: a page whose document went (an error page
    // took its place) has failed; one whose document stayed goes on.
    const quint32 load = m_loadsStarted;
    evaluate(QStringLiteral("typeof __tessivane === \"object\" && __tessivane.isDocument(%1)").arg(m_document),
             [this, load](const QVariant& stayed) {
                 if (load != m_loadsStarted)
                     return; // a later load decides
                 m_loading = false;
                 // (One that stayed may have been the first, still loading when the page
                 // navigated: it is the page's loaded document now.)
                 emit sigLoaded(stayed.toBool());
             });
}

QString KWebPage::shownUrl(const QUrl& url) const
{
    if (isOwnOrigin(url))
        return url.path(QUrl::FullyDecoded).mid(1);
    const QString text = url.toString();
    return text.size() > 200 ? text.left(200) + QStringLiteral("...") : text;
}

KWebPage::~KWebPage()
{
    // Set first: the releases below can free function holders, which come back through
    // functionReleased() and must not queue a drop now.
    m_closing = true;
    if (m_core)
        m_core->pageGone(this);
    releaseHandles();
    m_root = KJSVariant();
    // Deleted here and not left to QObject's child cleanup, so a console message during teardown
    // can't reach a half-destroyed owner.
    delete m_webPage;
    m_webPage = nullptr;
}

JSCallContext KWebPage::context() const
{
    JSCallContext c;
    c.id = m_pageId;
    c.word = 0;
    // Repeats the id because KWebCore::pageOf() turns down a context whose two ids differ.
    c.id64 = m_pageId;
    return c;
}

QString KWebPage::origin() const
{
    return QStringLiteral("tessivane://p%1").arg(m_pageId);
}

// Both are read when a document sends "init", so set them before load(); a later change is seen by
// the next document only.
void KWebPage::setRoot(const KJSVariant& root, const QStringList& globals)
{
    m_root = root;
    m_globals = globals;
}

void KWebPage::addScript(const QString& name, const QString& source, bool afterDocument)
{
    (afterDocument ? m_scriptsAfter : m_scripts).append({name, source});
}

void KWebPage::installScripts()
{
    // One script per injection point, so the parts run in their order: the core's bridge
    // (with the prelude it shares with the core on Qt's engine), then the host's.
    // A new key for every load: what the page could learn of an earlier one is worth nothing.
    m_callKey = QString::number(QRandomGenerator::system()->generate64(), 36)
        + QString::number(QRandomGenerator::system()->generate64(), 36);
    const QJsonObject transport{{QStringLiteral("key"), m_callKey},
                                {QStringLiteral("mark"), QLatin1String(kCallMark)},
                                {QStringLiteral("promptLimit"), m_callTransport == CallTransport::Prompt ? kPromptLimit : -1}};
    QString creation = QStringLiteral("(%1\n)(window, %2\n, %3);\n")
                           .arg(resourceText(QStringLiteral(":/orvlite-web/webbridge.js")),
                                resourceText(QStringLiteral(":/orvlite-web/prelude.js")),
                                QString::fromUtf8(compact(transport)));
    for (const auto& part : qAsConst(m_scripts))
        creation += QStringLiteral("\n//# part %1\n").arg(part.first) + part.second;
    m_webPage->scripts().clear();
    const auto add = [this](const QString& name, const QString& source, QWebEngineScript::InjectionPoint at) {
        QWebEngineScript script;
        script.setName(name);
        script.setInjectionPoint(at);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        script.setSourceCode(source);
        m_webPage->scripts().insert(script);
    };
    add(QStringLiteral("tessivane"), creation, QWebEngineScript::DocumentCreation);
    for (const auto& part : qAsConst(m_scriptsAfter))
        add(part.first, part.second + QStringLiteral("\n//# sourceURL=%1\n").arg(part.first),
            QWebEngineScript::DocumentReady);
}

void KWebPage::load(const QString& file)
{
    const QFileInfo info(file);
    m_file = info.absoluteFilePath();
    const QString suffix = info.suffix().toLower();
    m_scriptPage = suffix != QLatin1String("html") && suffix != QLatin1String("htm");
    installScripts();
    QUrl url(origin());
    url.setPath(m_scriptPage ? QStringLiteral("/") : QLatin1Char('/') + info.fileName());
    m_webPage->load(url);
}

void KWebPage::runScript(const QString& source)
{
    if (!m_closing && m_webPage)
        m_webPage->runJavaScript(source);
}

void KWebPage::evaluate(const QString& source, std::function<void(const QVariant&)> done)
{
    if (m_closing || !m_webPage)
        return;
    // The callback comes later and may find the page deleted or closing. Then done is not called,
    // so callers can't wait on it.
    QPointer<KWebPage> self(this);
    m_webPage->runJavaScript(source, [self, done](const QVariant& value) {
        if (self && !self->m_closing)
            done(value);
    });
}

void KWebPage::close()
{
    if (m_closing)
        return;
    // Set before the signal, so a slot that calls close() again returns at once. Deletion is
    // deferred because close() can be reached from inside answerCall(), which still uses this
    // page.
    m_closing = true;
    emit sigClosing();
    deleteLater();
}

QByteArray KWebPage::documentFor(const QString& path, QByteArray* mime, bool* found) const
{
    *found = false;
    const QFileInfo page(m_file);
    if (m_scriptPage && path == QLatin1String("/")) {
        *found = true;
        *mime = "text/html";
        const QString name = page.fileName().toHtmlEscaped();
        const QString src = QString::fromUtf8(QUrl::toPercentEncoding(page.fileName())).toHtmlEscaped();
        return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                              "<body><script src=\"%2\"></script></body></html>\n")
            .arg(name, src)
            .toUtf8();
    }
    // Only the files of the page's own folder (and below) are served, by where they are
    // once links are followed: a link within the folder serves, one that leads out does not.
    const QString folder = QFileInfo(page.absolutePath()).canonicalFilePath();
    const QString wanted = QFileInfo(page.absolutePath() + QLatin1Char('/') + path).canonicalFilePath();
    if (folder.isEmpty() || !wanted.startsWith(folder + QLatin1Char('/')))
        return QByteArray();
    QFile file(wanted);
    if (!QFileInfo(wanted).isFile() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    *found = true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(wanted, QMimeDatabase::MatchExtension);
    *mime = type.name().toUtf8();
    return file.readAll();
}

void KWebPage::serve(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    const QUrl initiator = job->initiator();
    const bool sameOrigin = initiator.toString() == origin();
    if (url.path() == QLatin1String(kCallPath)) {
        QByteArray answer;
        if (!answerText(initiator, QByteArray::fromPercentEncoding(job->requestHeaders().value(kCallHeader)),
                        &answer)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        auto* body = new QBuffer(job);
        body->setData(answer);
        job->reply("application/json", body);
        return;
    }
    // No initiator: the host opens the page. Any other origin (another page, an opaque
    // frame) reads none of its files.
    if (!initiator.isEmpty() && !sameOrigin) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QByteArray mime;
    bool found = false;
    // Fully decoded, so an encoded "/" or "." cannot walk out of the folder unseen.
    const QString path = url.path(QUrl::FullyDecoded);
    const QByteArray content = documentFor(path, &mime, &found);
    if (!found) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        emit sigResourceRefused(path.mid(1));
        return;
    }
    auto* body = new QBuffer(job);
    body->setData(content);
    job->reply(mime, body);
}

bool KWebPage::answerPrompt(const QUrl& securityOrigin, const QString& text, QString* result)
{
    // (The origin comes here with a path: "tessivane://p1/".)
    QByteArray answer;
    if (!answerText(securityOrigin, text.toUtf8(), &answer))
        return false;
    if (answer.size() > kPromptLimit) {
        // The bridge fetches it by request at once.
        m_heldAnswer = answer;
        *result = QStringLiteral("{\"r\":1}");
        return true;
    }
    *result = QString::fromUtf8(answer);
    return true;
}

bool KWebPage::isOwnOrigin(const QUrl& url) const
{
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString() == origin();
}

bool KWebPage::admitsCall(const QUrl& origin, const QJsonObject& call) const
{
    if (m_closing || !isOwnOrigin(origin) || m_callKey.isEmpty()
        || call.value(QLatin1String("t")).toString() != m_callKey)
        return false;
    // The number is the document's from its init on (the answer the init's reply waits
    // for has none yet either).
    const QString op = call.value(QLatin1String("op")).toString();
    return op == QLatin1String("init") || op == QLatin1String("answer")
        || KWebValues::wireId(call.value(QLatin1String("n"))) == m_document;
}

bool KWebPage::answerText(const QUrl& origin, const QByteArray& text, QByteArray* answer)
{
    QJsonParseError error{};
    const QJsonDocument call = orvlite::parseJson(text, &error);
    if (!call.isObject()) {
        *answer = compact({{QStringLiteral("e"), QStringLiteral("malformed call")}});
        return true;
    }
    // Only the bridge of the page's document calls: anything else in the page, or a frame,
    // is refused.
    const QJsonObject object = call.object();
    if (!admitsCall(origin, object))
        return false;
    if (object.value(QLatin1String("op")).toString() == QLatin1String("answer")) {
        // The answer of the call just made, too large for its prompt.
        *answer = m_heldAnswer.isEmpty() ? compact({}) : m_heldAnswer;
        m_heldAnswer.clear();
        return true;
    }
    *answer = answerCall(object);
    return true;
}

QByteArray KWebPage::answerCall(const QJsonObject& call)
{
    const QString op = call.value(QLatin1String("op")).toString();
    const QString key = call.value(QLatin1String("k")).toString();
    QJsonObject reply;
    if (m_closing)
        return compact(reply);
    if (op == QLatin1String("release")) {
        for (const QJsonValue h : call.value(QLatin1String("h")).toArray())
            releaseHandle(KWebValues::wireHandle(h));
        return compact(reply);
    }
    if (op == QLatin1String("uncaught")) {
        emit sigUncaughtException(key);
        return compact(reply);
    }
    if (op == QLatin1String("syntax")) {
        emit sigSyntaxError(key);
        return compact(reply);
    }
    if (op == QLatin1String("init")) {
        newDocument();
        reply.insert(QStringLiteral("n"), double(m_document));
        reply.insert(QStringLiteral("v"), KWebValues::toWire(this, m_root));
        reply.insert(QStringLiteral("g"), QJsonArray::fromStringList(m_globals));
        return compact(reply);
    }

    m_inCall = true;
    m_callInvocations = QJsonArray();
    if (op == QLatin1String("host")) {
        QString error;
        const QJsonValue value = m_hostHandler ? m_hostHandler(key, call.value(QLatin1String("a")).toArray(), &error)
                                               : QJsonValue();
        if (!error.isEmpty())
            reply.insert(QStringLiteral("e"), error);
        else
            reply.insert(QStringLiteral("p"), value);
    } else {
        // Arguments are converted first, so the functions they carry are held (and
        // dropped again) even when the object is gone.
        std::vector<KJSVariant> items;
        const QJsonArray arguments = call.value(QLatin1String("a")).toArray();
        items.reserve(size_t(arguments.size()));
        for (const QJsonValue a : arguments)
            items.push_back(KWebValues::fromWire(this, a));
        KJSVariant value = KWebValues::fromWire(this, call.value(QLatin1String("v")));
        IJSExtentionObject* object = objectOf(KWebValues::wireHandle(call.value(QLatin1String("h"))));
        const KJSPageMember member = object ? pageMember(m_core->registry(), object, key) : KJSPageMember();
        const JSCallContext context = this->context();
        KJSVariant hostValue, result, error;
        int status = 0;
        bool answered = true;
        QString refusedAt;
        if (op == QLatin1String("get") && member.kind == KJSPageProperty) {
            status = object->getProperty(&context, member.id, &hostValue, &result, &error);
        } else if (op == QLatin1String("call") && member.kind == KJSPageMethod) {
            JSApiArguments args;
            args.count = qint32(items.size());
            args.items = items.empty() ? nullptr : items.data();
            status = object->callMethod(&context, member.id, &args, &result, &hostValue, &error);
            KJSPageTrace* trace = pageTrace();
            QString message;
            const bool refused = pageThrows(status, error, &message);
            // What the host reports of the call: its place, and what did not fit when refused.
            if (trace || refused)
                refusedAt = notePageCall(trace, refused, &m_core->registry(), object, key, args, status,
                                         result, error);
        } else if (op == QLatin1String("set") && member.id > 0) {
            // The module registers no setters; a write reaches the object and is ignored.
            object->setProperty(&context, member.id, &value, &error);
            answered = false;
        } else {
            answered = false;
        }
        QString message;
        if (answered && pageThrows(status, error, &message)) {
            reply.insert(QStringLiteral("e"), message);
            // The host's report names the place beside the module's own text.
            if (!refusedAt.isEmpty())
                reply.insert(QStringLiteral("w"), refusedAt);
        }
        else if (answered && !m_closing)
            reply.insert(QStringLiteral("v"), KWebValues::toWire(this, result));
    }
    m_inCall = false;
    if (!m_callCancels.isEmpty() && !m_closing)
        reply.insert(QStringLiteral("x"), m_callCancels);
    if (!m_callInvocations.isEmpty() && !m_closing)
        reply.insert(QStringLiteral("c"), m_callInvocations);
    m_callInvocations = QJsonArray();
    m_callCancels = QJsonArray();
    return compact(reply);
}

void KWebPage::newDocument()
{
    // Only the bridge sends it, once, as its document is created: the previous document
    // is gone, and with it what the module held for it (its objects, listeners, the
    // functions it gave; pending answers to it are dropped when they come).
    ++m_document;
    releaseHandles();
    m_classesSent.clear();
    m_drops.clear();
    if (m_core)
        m_core->documentGone(this);
}

bool KWebPage::invoke(const KWebFunction* function, const KJSVariantList& arguments)
{
    if (m_closing || function->document() != m_document)
        return false;
    const quint64 functionId = function->id();
    QJsonArray args;
    for (const KJSVariant& a : arguments)
        args.append(KWebValues::toWire(this, a));
    if (m_inCall) {
        // The page is waiting in a call: the answer carries the call, in order.
        m_callInvocations.append(QJsonArray{double(functionId), args});
        return true;
    }
    // Queued: it runs in the document it was meant for, or nowhere.
    const QByteArray text = QJsonDocument(args).toJson(QJsonDocument::Compact);
    // Counted until the page has run it: what the function does (send the next request)
    // is still owed to the page until then.
    ++m_queuedInvocations;
    const QPair<quint32, quint64> queuedKey(m_document, functionId);
    ++m_queuedByFunction[queuedKey];
    QPointer<KWebPage> self(this);
    m_webPage->runJavaScript(QStringLiteral("__tessivane.invoke(%1,%2,%3)")
                                 .arg(m_document)
                                 .arg(functionId)
                                 .arg(QString::fromUtf8(text)),
                             [self, queuedKey](const QVariant&) {
                                 if (!self)
                                     return;
                                 --self->m_queuedInvocations;
                                 const auto queued = self->m_queuedByFunction.find(queuedKey);
                                 if (queued != self->m_queuedByFunction.end() && --queued.value() <= 0)
                                     self->m_queuedByFunction.erase(queued);
                             });
    return true;
}

void KWebPage::functionReleased(quint64 functionId, quint32 document)
{
    --m_heldFunctions;
    if (m_closing || document != m_document)
        return; // the document that had it is gone, and its table with it
    m_drops.append(functionId);
    // Drops go the way invocations go, so a queued call of the function runs first.
    if (!m_dropsQueued) {
        m_dropsQueued = true;
        QTimer::singleShot(0, this, &KWebPage::flushDrops);
    }
}

int KWebPage::queuedCalls(quint64 functionId, quint32 document) const
{
    return m_closing || document != m_document ? 0 : m_queuedByFunction.value({document, functionId}, 0);
}

void KWebPage::cancelCalls(quint64 functionId, quint32 document)
{
    if (m_closing || document != m_document)
        return;
    if (!m_inCall) {
        // Not asked by the page: it drops the function at its next turn, after the calls
        // already queued to it.
        runScript(QStringLiteral("__tessivane.drop(%1,[%2])").arg(m_document).arg(functionId));
        return;
    }
    // The page waits in its call meanwhile, so none of its queued calls has run: the answer
    // has it drop the function before it runs any of them, and the calls this answer
    // carries for it go.
    for (int i = m_callInvocations.size() - 1; i >= 0; --i) {
        if (KWebValues::wireId(m_callInvocations.at(i).toArray().at(0)) == functionId)
            m_callInvocations.removeAt(i);
    }
    m_callCancels.append(double(functionId));
}

void KWebPage::flushDrops()
{
    m_dropsQueued = false;
    if (m_drops.isEmpty())
        return;
    QStringList ids;
    for (quint64 id : qAsConst(m_drops))
        ids.append(QString::number(id));
    m_drops.clear();
    runScript(QStringLiteral("__tessivane.drop(%1,[%2])").arg(m_document).arg(ids.join(QLatin1Char(','))));
}

// A process-wide object keeps one handle per document. Another object gets a new handle and its
// own reference each time it is sent, so sending it twice takes two releases.
QJsonValue KWebPage::objectWire(IJSExtentionObject* object)
{
    const bool processWide = isProcessWide(object);
    int handle = processWide ? m_processWide.value(object, 0) : 0;
    if (!handle) {
        handle = m_nextHandle++;
        object->AddRef();
        m_handles[handle] = object;
        if (processWide)
            m_processWide.insert(object, handle);
    }
    const int classId = object->getClassId();
    QJsonObject wire{{QStringLiteral("h"), handle}, {QStringLiteral("c"), classId}};
    if (processWide)
        wire.insert(QStringLiteral("s"), 1);
    if (!m_classesSent.contains(classId)) {
        m_classesSent.insert(classId);
        QJsonArray members;
        // The members are read from this one object and stand for its whole class; later objects
        // of the class go out without them.
        for (const auto& m : pageMembers(m_core->registry(), object))
            members.append(QJsonArray{m.first, m.second});
        wire.insert(QStringLiteral("m"), members);
        wire.insert(QStringLiteral("n"), pageClassName(object));
    }
    return wire;
}

IJSExtentionObject* KWebPage::objectOf(int handle) const
{
    auto it = m_handles.find(handle);
    return it == m_handles.end() ? nullptr : it->second;
}

void KWebPage::releaseHandle(int handle)
{
    // A handle that is unknown or already released is ignored.
    auto it = m_handles.find(handle);
    if (it == m_handles.end() || m_processWide.contains(it->second))
        return; // process-wide objects stay for the page's life
    IJSExtentionObject* object = it->second;
    // Out of the table before Release(), which may destroy the object, so objectOf() can't hand
    // out a dead pointer.
    m_handles.erase(it);
    object->Release();
}

void KWebPage::releaseHandles()
{
    std::map<int, IJSExtentionObject*> handles;
    // Release() can run code that comes back to this page, so the loop walks a private copy while
    // the member table is already empty.
    handles.swap(m_handles);
    m_processWide.clear();
    for (auto& h : handles)
        h.second->Release();
}

} // namespace orvlite
