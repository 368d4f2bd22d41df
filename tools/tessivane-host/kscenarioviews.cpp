#include "kscenario.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QWidget>

#include <hostapp/kcefviewmanager.h>

#include "kscenariosupport.h"

using namespace kscenario;

// "views": the web views of the pages, in page order.
KSchema::Members KScenario::viewsSection()
{
    const KSchema view = KSchema::object({{QStringLiteral("view_id"), KSchema::string()},
                                          {QStringLiteral("doc_id"), KSchema::either({KSchema::string(), KSchema::null()})}});
    return {{QStringLiteral("views"), KSchema::arrayOf(view)}};
}

// Missing entries need no special case: at() past the end gives an undefined value, which turns
// into an empty object, so index 0 yields view_1 and doc_1.
KScenario::View KScenario::view(int index) const
{
    const QJsonObject entry = m_scenario.value(QStringLiteral("views")).toArray().at(index).toObject();
    View v;
    v.viewId = entry.value(QStringLiteral("view_id")).toString(QStringLiteral("view_%1").arg(index + 1));
    const QJsonValue doc = entry.value(QStringLiteral("doc_id"));
    // An absent doc_id gets a numbered default, while an explicit null leaves docId as View
    // initialises it.
    if (doc.isUndefined())
        v.docId = QStringLiteral("doc_%1").arg(index + 1);
    else if (!doc.isNull())
        v.docId = doc.toVariant();
    return v;
}

void KScenario::createView(const View& view)
{
    m_views->addWebview(view.viewId, view.docId);
}

void KScenario::destroyView(const QString& viewId)
{
    // Unlike createView(), this may be called while no manager exists.
    if (m_views)
        m_views->destroyWebview(viewId);
}

void KScenario::setUpViews()
{
    m_views = std::make_unique<KCefViewManager>();
    if (KCoreApplication* a = app())
        a->setWebviewManager(m_views.get());
    add(QStringLiteral("views.list"), [this](const QVariantList&, QString*) { return m_views->viewIds(); });
    add(QStringLiteral("views.property"), [this](const QVariantList& a, QString*) {
        QWidget* w = m_views->getWebviewWidget(argText(a, 0));
        return w ? w->property(argText(a, 1).toUtf8().constData()) : QVariant();
    });
    // The platform plug-in the views draw with ("offscreen" in the tests, on every lane).
    add(QStringLiteral("views.platform"), [](const QVariantList&, QString*) { return QGuiApplication::platformName(); });
}
