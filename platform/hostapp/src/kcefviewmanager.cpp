#include <hostapp/kcefviewmanager.h>

KCefViewManager::KCefViewManager(QObject* parent) : QObject(parent) {}

KCefViewManager::~KCefViewManager()
{
    const auto views = m_views;
    m_views.clear();
    for (const View& view : views) {
        if (view.owned && view.widget)
            delete view.widget.data();
    }
}

QWidget* KCefViewManager::getWebviewWidget(const QString& viewId) const
{
    const auto it = m_views.constFind(viewId);
    return it == m_views.constEnd() ? nullptr : it->widget.data();
}

QWidget* KCefViewManager::createWebview(const QString& viewId, const QVariant& docId)
{
    forget(viewId);
    auto* widget = new QWidget;
    widget->setObjectName(viewId);
    if (docId.isValid())
        widget->setProperty("doc_id", docId);
    m_views.insert(viewId, View{widget, true});
    return widget;
}

void KCefViewManager::registerWebview(const QString& viewId, QWidget* widget)
{
    forget(viewId);
    if (widget)
        m_views.insert(viewId, View{widget, false});
}

bool KCefViewManager::destroyWebview(const QString& viewId)
{
    const auto it = m_views.find(viewId);
    if (it == m_views.end())
        return false;
    QPointer<QWidget> widget = it->widget;
    m_views.erase(it);
    if (!widget)
        return false;
    delete widget.data();
    return true;
}

QStringList KCefViewManager::viewIds() const
{
    QStringList ids;
    for (auto it = m_views.constBegin(); it != m_views.constEnd(); ++it) {
        if (it->widget)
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
