// Loads tessivane.dll the way a Windows host does and registers it: LoadLibrary, then
// GetProcAddress of the entry, whose answer is the registration callback, then that
// callback with a target and a user-data value. The root object it hands over must
// answer the extension interface and know its members. Exit status 0 when all holds.
//   test_loader [PATH]    the DLL to load (default tessivane.dll by the search order), e.g.
//                         the one unpacked from a release

#include <windows.h>

#include <cstdio>

#include <QString>

#include <hostapp/kcoreapplication.h>
#include <orvlite/jscore.h>

namespace {

int failures = 0;

void check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    if (!ok)
        ++failures;
}

// The smallest host core: member bookkeeping, class ids, attaching keeps the reference.
class LoaderCore final : public IORVJSCore, public IJSClassIdFactory, public orvlite::KJSMemberRegistry
{
public:
    IJSFunctionCaller* getFunctionCaller() override { return nullptr; }
    IJSClassIdFactory* getClassIdFactory() override { return this; }
    IJSEventDispatcherFactory* getEventDispatcherFactory() override { return nullptr; }
    IJSRegistry* getRegistry() override { return this; }
    int newClassId(int, int) override { return ++m_lastClassId; }
    int attachObject(IJSExtentionObject* object, KJSVariant* target, KJSVariant* userData, int) override
    {
        if (!object || !target)
            return 1;
        object->setUserData(userData);
        object->onAttach();
        *target = KJSVariant::fromUnknown(object);
        object->Release(); // the target holds it now
        return 0;
    }
    int completeCall(const JSCallContext*, KJSVariant*, KJSVariant*) override { return 0; }

private:
    int m_lastClassId = 0;
};

} // namespace

int main(int argc, char** argv)
{
    KCoreApplication app(argc, argv);
    static LoaderCore core;
    orvlite::SetORVJSCore(&core);

    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tessivane.dll");
    HMODULE module = LoadLibraryW(reinterpret_cast<const wchar_t*>(path.utf16()));
    check(module != nullptr, qPrintable(QStringLiteral("LoadLibrary loads %1").arg(path)));
    if (!module)
        return 1;
    // Through the generic function type, as GetProcAddress's answer is one.
    auto entry = reinterpret_cast<JSGetExtensionJsApiObjFunc>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "GetExtensionJsApiObj")));
    check(entry != nullptr, "GetProcAddress finds GetExtensionJsApiObj by its plain name");
    if (!entry)
        return 1;
    JSExtensionRegisterFunc registration = entry();
    check(registration != nullptr, "the entry answers the registration callback");
    if (!registration)
        return 1;

    KJSVariant target;
    KJSVariant userData;
    check(registration(&target, &userData) == 0, "the registration callback answers 0");
    check(target.vt() == VT_UNKNOWN && target.raw().punkVal, "the target holds an object");
    IJSExtentionObject* root = nullptr;
    if (target.vt() == VT_UNKNOWN && target.raw().punkVal)
        target.raw().punkVal->QueryInterface(IID_IJSExtentionObject, reinterpret_cast<void**>(&root));
    check(root != nullptr, "the object answers the extension interface");
    if (root) {
        int mark = 0;
        root->getMark(&mark);
        check(mark == 3, "the root object is marked as a process-wide object");
        check(root->getClassId() > 0, "the root object has a class id");
        for (const char* member : {"createCopilot", "CopilotIpcClient", "AiEnergy", "Protocol", "addEventListener"})
            check(root->resolveMember(nullptr, QString::fromLatin1(member)) > 0, member);
        check(root->resolveMember(nullptr, QStringLiteral("noSuchMember")) == -1, "an unknown member is -1");
        root->Release();
    }
    target.clear();
    orvlite::SetORVJSCore(nullptr);
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
