// The web view manager's views added by id: their widget is made when first asked for.

#include <gtest/gtest.h>

#include <hostapp/kcefviewmanager.h>

#include <QPointer>

namespace {

TEST(WebviewManager, AnAddedViewIsListedAndGetsOneWidgetWhenFirstAskedFor)
{
    // QPointer becomes null when its widget is deleted. It is declared outside the block so that
    // it outlives the manager and can show what the manager's destructor did.
    QPointer<QWidget> made;
    {
        KCefViewManager views;
        views.addWebview(QStringLiteral("view_a"), QStringLiteral("doc_a"));
        views.addWebview(QStringLiteral("view_b"));
        EXPECT_EQ(views.viewIds(), (QStringList{QStringLiteral("view_a"), QStringLiteral("view_b")}));
        made = views.getWebviewWidget(QStringLiteral("view_a"));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->objectName(), QStringLiteral("view_a"));
        EXPECT_EQ(made->property("doc_id").toString(), QStringLiteral("doc_a"));
        // Asking again returns the same widget and does not make another.
        EXPECT_EQ(views.getWebviewWidget(QStringLiteral("view_a")), made.data());
        QWidget* plain = views.getWebviewWidget(QStringLiteral("view_b"));
        ASSERT_NE(plain, nullptr);
        // Without a document id the property is left unset, so isValid() tells such a view from
        // one that has an id.
        EXPECT_FALSE(plain->property("doc_id").isValid());
    }
    EXPECT_FALSE(made) << "the manager deletes the widgets it made";
}

TEST(WebviewManager, AnAddedViewDestroyedBeforeItsWidgetWasMadeIsGone)
{
    KCefViewManager views;
    views.addWebview(QStringLiteral("view_c"));
    // The view counts as existing from addWebview on, so destroying it succeeds without a widget.
    // The second attempt below returns false because the id is gone.
    EXPECT_TRUE(views.destroyWebview(QStringLiteral("view_c")));
    EXPECT_TRUE(views.viewIds().isEmpty());
    EXPECT_EQ(views.getWebviewWidget(QStringLiteral("view_c")), nullptr);
    EXPECT_FALSE(views.destroyWebview(QStringLiteral("view_c")));
}

TEST(WebviewManager, AddingAViewAgainReplacesTheMadeWidget)
{
    KCefViewManager views;
    // createWebview makes the widget at once, so there is one to replace.
    QPointer<QWidget> first = views.createWebview(QStringLiteral("view_d"), QStringLiteral("doc_1"));
    views.addWebview(QStringLiteral("view_d"), QStringLiteral("doc_2"));
    // No event loop has run since addWebview, so the old widget was deleted inside that call and
    // not later.
    EXPECT_FALSE(first);
    QWidget* second = views.getWebviewWidget(QStringLiteral("view_d"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->property("doc_id").toString(), QStringLiteral("doc_2"));
}

} // namespace
