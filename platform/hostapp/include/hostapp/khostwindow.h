#pragma once

#include <QCoreApplication>

#include "hostapp_global.h"

class QWidget;

// The widget that plug-in windows and dialogs are parented to, as the host answers it
// for its application object.
class HOSTAPP_API KHostWindow
{
public:
    // The main window the host installed, else the application's active window; null
    // without an application object.
    static QWidget* mainWindow(QCoreApplication* app = QCoreApplication::instance());
    // Not owned; forgotten when the widget is destroyed.
    static void setMainWindow(QWidget* widget);
};
