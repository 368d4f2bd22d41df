#include "kextensionentry.h"

#include "kjobjcommonai.h"

namespace tessivane {

int registerExtension(KJSVariant* target, KJSVariant* userData)
{
    // Called by the host: nothing may be thrown across it. A hand-over that fails takes
    // back the reference it was to give.
    KJObjCommonAI* added = nullptr;
    try {
        KJObjCommonAI* root = kjs::processObject<KJObjCommonAI>();
        root->setMark(3);
        root->AddRef();
        added = root;
        if (IJSRegistry* registry = kjs::registry())
            registry->attachObject(root, target, userData, 0);
        return 0;
    } catch (...) {
        if (added)
            added->Release();
        return 1;
    }
}

} // namespace tessivane

extern "C" JSExtensionRegisterFunc GetExtensionJsApiObj()
{
    return &tessivane::registerExtension;
}
