/*
 * Keeps web views by id as plain widgets, some owned by the manager and some merely registered. A
 * view can be added without a widget; the first lookup then builds it, while listing the ids does
 * not. Putting in a view under a known id first drops the old entry and deletes its widget if the
 * manager owned it.
 */
#include <hostapp/kcefviewmanager.h>

KCefViewManager::KCefViewManager(QObject* parent) : QObject(parent) {}

KCefViewManager::~KCefViewManager()
{
    // The map is emptied before any widget is deleted, so code run by a deletion does not find
    // entries of widgets that are going.
    const auto views = m_views;
    m_views.clear();
    for (const View& view : views) {
        if (view.owned && view.widget)
            delete view.widget.data();
    }
}

QWidget* KCefViewManager::getWebviewWidget(const QString& viewId) const
{
    const auto it = m_views.find(viewId);
    if (it == m_views.end())
        return nullptr;
    // Clearing the flag makes later lookups return this same widget instead of building another.
    if (it->deferred) {
        it->widget = makeWidget(viewId, it->docId);
        it->deferred = false;
    }
    return it->widget.data();
}

QWidget* KCefViewManager::makeWidget(const QString& viewId, const QVariant& docId)
{
    auto* widget = new QWidget;
    widget->setObjectName(viewId);
    if (docId.isValid())
        widget->setProperty("doc_id", docId);
    return widget;
}

QWidget* KCefViewManager::createWebview(const QString& viewId, const QVariant& docId)
{
    forget(viewId);
    QWidget* widget = makeWidget(viewId, docId);
    m_views.insert(viewId, View{widget, true, false, QVariant()});
    return widget;
}

void KCefViewManager::addWebview(const QString& viewId, const QVariant& docId)
{
    forget(viewId);
    m_views.insert(viewId, View{nullptr, true, true, docId});
}

void KCefViewManager::registerWebview(const QString& viewId, QWidget* widget)
{
    // The old entry goes even when the new widget is null, so registering null just removes the
    // id.
    forget(viewId);
    if (widget)
        m_views.insert(viewId, View{widget, false, false, QVariant()});
}

bool KCefViewManager::destroyWebview(const QString& viewId)
{
    const auto it = m_views.find(viewId);
    if (it == m_views.end())
        return false;
    QPointer<QWidget> widget = it->widget;
    const bool deferred = it->deferred;
    m_views.erase(it);
    // A deferred view has no widget yet, so dropping its entry is all there is to destroy.
    if (deferred)
        return true;
    if (!widget)
        return false;
    // Ownership is not asked here: a widget that was only registered is deleted as well, unlike in
    // forget().
    delete widget.data();
    return true;
}

QStringList KCefViewManager::viewIds() const
{
    QStringList ids;
    for (auto it = m_views.constBegin(); it != m_views.constEnd(); ++it) {
        if (it->widget || it->deferred)
            ids.append(it.key());
    }
    return ids;
}

void KCefViewManager::forget(const QString& viewId)
{
    const auto it = m_views.find(viewId);
    if (it == m_views.end())
        return;
    const View view = *it;
    m_views.erase(it);
    if (view.owned && view.widget)
        delete view.widget.data();
}
