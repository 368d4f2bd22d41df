#pragma once

// The module's process-wide objects, one idiom per lifetime:
// - kjs::applicationChild<T>(): a handle, a QObject child of the application object that
//   dies with it (KCommonAIHandle, the IPC API handles, KCertificationHandle,
//   KChatSessionEventHandle); made again for a later application object.
// - kjs::processObject<T>(): an object the host may still hold when the program ends (the
//   root object, the global properties' objects, the log's line buffer); never destroyed.
// - A function-local static, destroyed when the program ends: KEnergyAssistHandle::instance()
//   (and the per-class member tables of kjcextendjsobj.h).

#include <new>

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>

namespace kjs {

// The handle of class T: made on first use with the application object as parent (T's
// constructor takes the parent); null without an application object.
template <class T>
T* applicationChild()
{
    static QBasicMutex mutex;
    static QPointer<T> handle;
    QMutexLocker lock(&mutex);
    if (!handle && QCoreApplication::instance())
        handle = new T(QCoreApplication::instance());
    return handle;
}

// The object of class T in static storage, made on first use and never destroyed, so a
// host (or a thread) reaching it late never finds a dead object.
template <class T>
T* processObject()
{
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* object = new (storage) T;
    return object;
}

} // namespace kjs
