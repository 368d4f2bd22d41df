#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "hostapp_global.h"

// The host's web view manager. Each view is a widget known by its view id and carries
// the dynamic properties "copilot_id" and "doc_id". This stand-in lets tests and the
// host program create, adopt and destroy views; a destroyed view (by whatever means)
// is no longer found.
class HOSTAPP_API KCefViewManager : public QObject
{
    Q_OBJECT
public:
    explicit KCefViewManager(QObject* parent = nullptr);
    // Deletes the views it created that are still alive.
    ~KCefViewManager() override;

    // The widget of a view, or null when no live view has that id.
    virtual QWidget* getWebviewWidget(const QString& viewId) const;

    // A new view owned by the manager, replacing (and deleting, when owned) a view of the
    // same id. A valid docId becomes its "doc_id" property; an invalid one sets none.
    QWidget* createWebview(const QString& viewId, const QVariant& docId = QVariant());
    // The same view, its widget made when it is first asked for (a widget is costly to
    // make: the first one loads the fonts), so a page that never needs it never pays.
    void addWebview(const QString& viewId, const QVariant& docId = QVariant());
    // Makes an existing widget known under the id; the manager does not own it.
    void registerWebview(const QString& viewId, QWidget* widget);
    // Deletes the view (owned or not) and forgets it; false when there is none.
    bool destroyWebview(const QString& viewId);

    // Ids of the live views, in id order.
    QStringList viewIds() const;

private:
    struct View
    {
        QPointer<QWidget> widget;
        bool owned = false;
        // Added, its widget not made yet.
        bool deferred = false;
        QVariant docId;
    };
    void forget(const QString& viewId);
    static QWidget* makeWidget(const QString& viewId, const QVariant& docId);

    mutable QMap<QString, View> m_views;
};
