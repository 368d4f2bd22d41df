#pragma once

// What an extension object and the host's JavaScript core exchange on every call.

#include <QString>

#include "kjsvariant.h"

// The calling context the host passes with every call; copied by value wherever a
// call is answered later. The module's own empty context has both numbers at -1.
struct JSCallContext
{
    qint32 id = -1;
    quint32 word = 0;
    qint64 id64 = -1;

    bool isValid() const { return id >= 1 && id64 > 0; }
    static JSCallContext empty() { return JSCallContext(); }
};

struct JSApiArguments
{
    qint32 count = 0;
    KJSVariant* items = nullptr;
};

enum JSParamFlag : qint32 {
    JSParamOrdinary = 0,
    JSParamOptional = 1,
    JSParamRest = 2, // stands for all remaining arguments
};

struct JSParamSpec
{
    qint32 type;
    qint32 optional;
    const wchar_t* description;
    qint32 reserved;
};

enum JSMemberKind : qint32 {
    JSMemberCall = 0,
    JSMemberGet = 1,
    JSMemberSet = 2,
};

struct IJSExtentionObject;

using JSMethodHandler = int (*)(IJSExtentionObject* object, const JSCallContext* context,
                                JSApiArguments* arguments, KJSVariant* result, KJSVariant* error);
using JSPropertyGetter = int (*)(IJSExtentionObject* object, const JSCallContext* context,
                                 KJSVariant* result, KJSVariant* error);
using JSPropertySetter = int (*)(IJSExtentionObject* object, const JSCallContext* context,
                                 KJSVariant* value, KJSVariant* error);
// Registered handlers travel as this generic pointer and are called in their own shape.
using JSMemberHandler = void (*)();

// {42710844-66D0-463E-93F0-C1C282FD986D}
inline constexpr IID IID_IJSExtentionObject = {0x42710844, 0x66D0, 0x463E, {0x93, 0xF0, 0xC1, 0xC2, 0x82, 0xFD, 0x98, 0x6D}};

// The host's extension-object interface. The operations are declared here so that a host
// can call them; their order is the slot order the host relies on, and every slot is the
// compiler's vtable index on each target (no virtual destructor: GCC gives one two slots).
struct IJSExtentionObject : public IUnknown
{
    // The destructor's slot, right after Release: deletes the object.
    virtual void STDMETHODCALLTYPE destroy() = 0;
    virtual int STDMETHODCALLTYPE getClassId() = 0;
    virtual int STDMETHODCALLTYPE getProperty(const JSCallContext* context, int memberId, KJSVariant* hostValue,
                                              KJSVariant* result, KJSVariant* error) = 0;
    virtual int STDMETHODCALLTYPE setProperty(const JSCallContext* context, int memberId, KJSVariant* value,
                                              KJSVariant* error) = 0;
    virtual int STDMETHODCALLTYPE callMethod(const JSCallContext* context, int memberId, JSApiArguments* arguments,
                                             KJSVariant* result, KJSVariant* hostValue, KJSVariant* error) = 0;
    virtual int STDMETHODCALLTYPE resolveMember(const KJSVariant* first, const QString& key) = 0;
    virtual KJSVariant* STDMETHODCALLTYPE getUserData() = 0;
    virtual void STDMETHODCALLTYPE onAttach() = 0;
    virtual void STDMETHODCALLTYPE setUserData(KJSVariant* userData) = 0;
    virtual void STDMETHODCALLTYPE getMark(int* mark) = 0;
    virtual void STDMETHODCALLTYPE setMark(int mark) = 0;

protected:
    // Objects go through Release, never through delete on the interface.
    ~IJSExtentionObject() = default;
};

// The module entry: GetExtensionJsApiObj answers the registration callback, which the
// host calls with a target variant and a user-data variant to receive the root object.
// Both are plain C functions, whatever compiler built the host.
extern "C" {
typedef int (*JSExtensionRegisterFunc)(KJSVariant* target, KJSVariant* userData);
typedef JSExtensionRegisterFunc (*JSGetExtensionJsApiObjFunc)();
}
