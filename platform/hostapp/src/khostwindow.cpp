/*
 * Tells which widget is the host's main window: the installed one, or else the active window.
 */
#include <hostapp/khostwindow.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget>& installedMainWindow()
{
    // Turns null when the widget is deleted, which brings the fallback into use again.
    static QPointer<QWidget> widget;
    return widget;
}
} // namespace

QWidget* KHostWindow::mainWindow(QCoreApplication* app)
{
    if (!app)
        return nullptr;
    if (QWidget* widget = installedMainWindow())
        return widget;
    return qobject_cast<QApplication*>(app) ? QApplication::activeWindow() : nullptr;
}

void KHostWindow::setMainWindow(QWidget* widget)
{
    installedMainWindow() = widget;
}
